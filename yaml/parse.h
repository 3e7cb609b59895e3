// Parsing of a text's first YAML document into a whole node tree, with the reader's syntax messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "yaml/tree.h"

namespace yaml {

// Builds `tree` from the first document of `content`. On failure returns the
// whole message ("yaml: line 3: did not find expected key") and leaves `tree`
// unspecified.
std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree);

}  // namespace yaml
