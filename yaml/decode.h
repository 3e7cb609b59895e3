// The strict decoder: a node tree onto a record described by a field table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "yaml/schema.h"
#include "yaml/text_store.h"

namespace yaml {

// Reads the first document of `content` into `value` (of type `type`),
// decoding while it is parsed. Returns the reader's message on failure: a
// syntax error, a stop-at-once message, or the error list
// "yaml: unmarshal errors:\n  ..." of every value error. The decoded texts
// are views into `texts`.
std::optional<std::string> decodeDocument(std::string_view content, const Type& type, void* value,
                                          TextStore& texts);

}  // namespace yaml
