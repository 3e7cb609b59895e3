// The node tree of a document's first YAML document, compact: nodes in document order, texts in one arena.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yaml/arena.h"

namespace yaml {

enum class NodeKind : std::uint8_t { Document, Mapping, Sequence, Scalar, Alias };

// Nodes are stored in document (pre-)order, so a collection's descendants are
// the nodes between it and `end`; its children are found by hopping over
// each child's own descendants.
struct Node {
  // Scalar: offset of its text in the arena. Alias: index of the anchored node.
  // Document, Mapping, Sequence: index one past the last descendant.
  std::uint32_t a = 0;
  // Scalar: length of its text. Alias: arena offset of its NUL-terminated name.
  std::uint32_t b = 0;
  std::uint32_t line = 0;  // counted from 1
  NodeKind kind = NodeKind::Scalar;
  bool plain = false;   // a scalar written without quotes or block indicator
  bool tagged = false;  // carries an explicit tag

  // A scalar or an alias: a node with no descendants, whole once added.
  bool leaf() const { return kind == NodeKind::Scalar || kind == NodeKind::Alias; }
};

class Tree {
 public:
  // True when the content held no document at all.
  bool empty() const { return nodes_.empty(); }
  const Node& node(std::uint32_t index) const { return nodes_[index]; }
  std::size_t size() const { return nodes_.size(); }

  std::string_view text(const Node& scalar) const { return {arena_.data() + scalar.a, scalar.b}; }
  std::string_view aliasName(const Node& alias) const { return arena_.data() + alias.b; }
  // The explicit tag as libyaml resolved it ("tag:yaml.org,2002:int", "!foo"); empty when none.
  std::string_view tag(std::uint32_t index) const;

  // Index past `index` and all its descendants: the next sibling. Only for complete nodes.
  std::uint32_t skip(std::uint32_t index) const {
    return nodes_[index].leaf() ? index + 1 : nodes_[index].a;
  }
  // Whether all of the node has been built: a collection once its end was read.
  bool complete(std::uint32_t index) const {
    return nodes_[index].leaf() || nodes_[index].a != 0;
  }
  // Drops the last nodes, from `from` on, while the tree is being built and
  // decoded at once, when no alias can lead to them; false when one could.
  bool dropFrom(std::uint32_t from);
  // Index of the anchored node an alias leads to; the node itself otherwise.
  std::uint32_t resolveAlias(std::uint32_t index) const {
    return nodes_[index].kind == NodeKind::Alias ? nodes_[index].a : index;
  }

 private:
  friend class TreeBuilder;
  std::vector<Node> nodes_;
  Arena arena_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tags_;  // node index, arena offset
  std::uint32_t keptBelow_ = 0;  // one past the last node with an anchor
};

}  // namespace yaml
