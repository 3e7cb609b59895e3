// The strict decoder: a node tree onto a record described by a field table.
#pragma once

#include <optional>
#include <string>

#include "yaml/schema.h"
#include "yaml/tree.h"

namespace yaml {

// Decodes the tree's document into `value` (of type `type`, already zero).
// Returns the reader's message on failure: a stop-at-once message, or the
// error list "yaml: unmarshal errors:\n  ..." of every value error.
std::optional<std::string> decode(const Tree& tree, const Type& type, void* value);

}  // namespace yaml
