// Construction of the node tree from the parser's events, one document, no recursion.
#include "yaml/parse.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "yaml/input.h"
#include "yaml/limits.h"
#include "yaml/parser.h"

namespace yaml {
namespace {

std::uint32_t lineOf(const Mark& mark) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(std::uint64_t{mark.line} + 1, most));
}

}  // namespace

class TreeBuilder {
 public:
  explicit TreeBuilder(Tree& tree) : tree_(tree) {}

  std::optional<std::string> build(std::string_view content);
  // The parser's next event; false once the first document is read or an
  // alias leads nowhere.
  bool event(const Event& event);

 private:
  std::uint32_t add(NodeKind kind, const Event& event);
  void open(NodeKind kind, const Event& event);
  void close();

  Tree& tree_;
  std::vector<std::uint32_t> open_;  // the document and the collections not yet ended
  std::unordered_map<std::string_view, std::uint32_t> anchors_;
  std::optional<std::string> unknownAnchor_;  // the reader's message for an alias that leads nowhere
};

std::optional<std::string> TreeBuilder::build(std::string_view content) {
  // Offsets, lengths and node indices are 32 bits wide.
  if (content.size() > maxContentSize) return std::string(inputTooLarge);
  tree_ = Tree{};
  tree_.input_ = decodeInput(content);
  if (tree_.input_.text.size() > maxContentSize) return std::string(inputTooLarge);
  Parser parser(tree_.input_, tree_.store_, *this);
  if (!parser.parse()) return parser.problem().message();
  return unknownAnchor_;
}

bool TreeBuilder::event(const Event& event) {
  switch (event.type) {
    case EventType::StreamEnd:
      return false;
    case EventType::DocumentStart:
      open_.push_back(add(NodeKind::Document, event));
      break;
    case EventType::DocumentEnd:
      close();
      // Only the first document counts; what follows is not even scanned.
      return false;
    case EventType::MappingStart:
      open(NodeKind::Mapping, event);
      break;
    case EventType::SequenceStart:
      open(NodeKind::Sequence, event);
      break;
    case EventType::MappingEnd:
    case EventType::SequenceEnd:
      close();
      break;
    case EventType::Alias: {
      auto found = anchors_.find(event.anchor);
      if (found == anchors_.end()) {
        unknownAnchor_ = "yaml: unknown anchor '" + std::string(event.anchor) + "' referenced";
        return false;
      }
      Node& node = tree_.nodes_[add(NodeKind::Alias, event)];
      node.target = found->second;
      node.data = event.anchor.data();
      node.size = static_cast<std::uint32_t>(event.anchor.size());
      break;
    }
    case EventType::Scalar: {
      const std::uint32_t index = add(NodeKind::Scalar, event);
      Node& node = tree_.nodes_[index];
      node.data = event.value.data();
      node.size = static_cast<std::uint32_t>(event.value.size());
      node.plain = event.style == ScalarStyle::Plain;
      if (!event.anchor.empty()) anchors_[event.anchor] = index;
      break;
    }
    case EventType::StreamStart:
      break;
  }
  return true;
}

std::uint32_t TreeBuilder::add(NodeKind kind, const Event& event) {
  const auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
  Node& node = tree_.nodes_.emplace_back();
  node.kind = kind;
  node.line = lineOf(event.start);
  if (event.tagged) {
    tree_.tags_.push_back({event.tagPrefix, event.tagSuffix});
    node.tag = static_cast<std::uint32_t>(tree_.tags_.size());
  }
  return index;
}

void TreeBuilder::open(NodeKind kind, const Event& event) {
  const std::uint32_t index = add(kind, event);
  if (!event.anchor.empty()) anchors_[event.anchor] = index;
  open_.push_back(index);
}

void TreeBuilder::close() {
  tree_.nodes_[open_.back()].end = static_cast<std::uint32_t>(tree_.nodes_.size());
  open_.pop_back();
}

std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree) {
  return TreeBuilder(tree).build(content);
}

}  // namespace yaml
