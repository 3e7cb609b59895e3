// Parsing of a text's first YAML document into a node tree, with the reader's syntax messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/tree.h"

namespace yaml {

// A scalar of a PlainItem: what its node would hold. Its fields are written
// one by one from the event just made, and read the same way: copied whole,
// a piece would be read back before it was written out, a stalled copy.
struct ItemScalar {
  const char* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t line = 0;  // counted from 1
  bool plain = false;
  std::string_view text() const { return {data, size}; }
};

// A mapping that is an item of a sequence, held back whole before any of its
// nodes is made, as long as it is all scalars without anchor or tag: most
// list items are, and most are decoded at once and never needed again.
struct PlainItem {
  static constexpr std::uint32_t most = 32;  // scalars held; an item with more is made as nodes
  std::uint32_t sequence = 0;  // the index of the sequence's node
  std::uint32_t line = 0;      // the mapping's
  std::uint32_t count = 0;     // scalars: a key, its value, the next key...
  std::size_t end = 0;         // characters of the content read once it ended
  ItemScalar scalars[most];
};

// Follows a tree while it is built, to decode it at the same time.
class TreeListener {
 public:
  virtual ~TreeListener() = default;
  // The parse starts: the tree is empty.
  virtual void restart() = 0;
  // The tree has grown by an event's worth of nodes; the parse has read
  // `position` characters of the content so far.
  virtual void grown(std::size_t position) = 0;
  // Offered a whole plain item in place of its nodes: true when it was
  // decoded, and then its nodes are never made; false, and they are made and
  // grown() follows as for any mapping.
  virtual bool decodedItem(const PlainItem& item) = 0;
};

// Builds `tree` from the first document of `content`, telling `listener` as
// it grows. On failure returns the whole message ("yaml: line 3: did not find
// expected key") and leaves `tree` unspecified. `shortcuts` off reads every
// line token by token (see Parser) and never holds a list item back, which
// builds the same.
std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree,
                                              TreeListener* listener = nullptr,
                                              bool shortcuts = true);

}  // namespace yaml
