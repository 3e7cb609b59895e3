// Parsing of a text's first YAML document into a node tree, with the reader's syntax messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "yaml/tree.h"

namespace yaml {

// Follows a tree while it is built, to decode it at the same time.
class TreeListener {
 public:
  virtual ~TreeListener() = default;
  // The parse starts: the tree is empty.
  virtual void restart() = 0;
  // The tree has grown by an event's worth of nodes; the parse has read
  // `position` characters of the content so far.
  virtual void grown(std::size_t position) = 0;
};

// Builds `tree` from the first document of `content`, telling `listener` as
// it grows. On failure returns the whole message ("yaml: line 3: did not find
// expected key") and leaves `tree` unspecified.
std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree,
                                              TreeListener* listener = nullptr);

}  // namespace yaml
