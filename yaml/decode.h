// The strict decoder: a node tree onto a record described by a field table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/schema.h"
#include "yaml/text_store.h"

namespace yaml {

// Where decoded texts are kept: copied into the store, or, for a text that
// is a piece of the content as written, viewing the content itself, which the
// caller then keeps as long as the texts (TextStore::adopt).
enum class TextViews : std::uint8_t { copied, intoContent };

struct DecodeOptions {
  TextViews views = TextViews::copied;
};

// Reads the first document of `content` into `value` (of type `type`),
// decoding while it is parsed, keeping only the nodes that aliases and merges
// need. Returns the reader's message on failure: a syntax error, a
// stop-at-once message, or the error list "yaml: unmarshal errors:\n  ..." of
// every value error. The decoded texts are views into `texts`, or as the
// options allow into `content`.
std::optional<std::string> decodeDocument(std::string_view content, const Type& type, void* value,
                                          TextStore& texts, DecodeOptions options = {});

}  // namespace yaml
