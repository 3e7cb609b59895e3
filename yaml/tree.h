// The node tree of a text's first YAML document: nodes in document order, texts as views.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yaml/input.h"
#include "yaml/text_store.h"
#include "yaml/token.h"

namespace yaml {

enum class NodeKind : std::uint8_t { Document, Mapping, Sequence, Scalar, Alias };

// Nodes are stored in document (pre-)order, so a collection's descendants are
// the nodes between it and `end`; its children are found by hopping over
// each child's own descendants.
struct Node {
  // Scalar: its text. Alias: the name of its anchor. Both point into the
  // content or into the tree's own store, never into a copy per node.
  const char* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t line = 0;  // counted from 1
  // Document, Mapping, Sequence: index one past the last descendant, 0 while open.
  std::uint32_t end = 0;
  std::uint32_t target = 0;  // Alias: index of the anchored node
  std::uint32_t tag = 0;     // 1 + index into the tree's tags; 0 when untagged
  NodeKind kind = NodeKind::Scalar;
  bool plain = false;  // a scalar written without quotes or block indicator

  bool tagged() const { return tag != 0; }
  // A scalar or an alias: a node with no descendants, whole once added.
  bool leaf() const { return kind == NodeKind::Scalar || kind == NodeKind::Alias; }
};

// An explicit tag as the %TAG directives resolve it: prefix then suffix, kept
// apart so that a long prefix is held once however many nodes use it.
struct Tag {
  std::string_view prefix, suffix;
  std::string text() const { return std::string(prefix) + std::string(suffix); }
  bool is(std::string_view tag) const {
    return tag.size() == prefix.size() + suffix.size() && tag.starts_with(prefix) &&
           tag.ends_with(suffix);
  }
};

// A mark's line counted from 1, as nodes hold it.
inline std::uint32_t lineOf(const Mark& mark) {
  return mark.line == UINT32_MAX ? mark.line : mark.line + 1;
}

class Tree {
 public:
  // Decodes `content` into the input the tree's texts view; the reader's
  // message when it is too large to read.
  std::optional<std::string> load(std::string_view content);
  const Input& input() const { return input_; }
  TextStore& store() { return store_; }

  // Adds `node` after the nodes so far, with its tag when `tag` is given, as
  // the node `anchor` names when that is not empty; returns its index.
  std::uint32_t add(const Node& node, std::string_view anchor, const Tag* tag);
  // Ends collection `index` after the nodes added so far.
  void close(std::uint32_t index) { nodes_[index].end = static_cast<std::uint32_t>(nodes_.size()); }
  // Into `index`, the node the last anchor of that name was put on; false
  // when there is none so far.
  bool anchored(std::string_view name, std::uint32_t& index) const;
  // The reader's message for an alias that leads nowhere.
  static std::string unknownAnchor(std::string_view name);

  // True when the content held no document at all.
  bool empty() const { return nodes_.empty(); }
  const Node& node(std::uint32_t index) const { return nodes_[index]; }
  std::size_t size() const { return nodes_.size(); }

  std::string_view text(const Node& node) const { return {node.data, node.size}; }
  // The explicit tag ("tag:yaml.org,2002:int", "!foo"); empty when none.
  Tag tag(std::uint32_t index) const {
    return nodes_[index].tagged() ? tags_[nodes_[index].tag - 1] : Tag{};
  }

  // Index past `index` and all its descendants: the next sibling. Only for complete nodes.
  std::uint32_t skip(std::uint32_t index) const {
    return nodes_[index].leaf() ? index + 1 : nodes_[index].end;
  }
  // Whether all of the node has been built: a collection once its end was read.
  bool complete(std::uint32_t index) const {
    return nodes_[index].leaf() || nodes_[index].end != 0;
  }
  // Index of the anchored node an alias leads to; the node itself otherwise.
  std::uint32_t resolveAlias(std::uint32_t index) const {
    return nodes_[index].kind == NodeKind::Alias ? nodes_[index].target : index;
  }

 private:
  std::vector<Node> nodes_;
  std::vector<Tag> tags_;        // in the order of their nodes
  std::unordered_map<std::string_view, std::uint32_t> anchors_;
  Input input_;                  // what the views point into, when not the caller's content
  TextStore store_;              // texts the reader rewrote
};

}  // namespace yaml
