// Construction of the node tree from the parser's events, one document, no recursion.
#include "yaml/parse.h"

#include <vector>

#include "yaml/parser.h"

namespace yaml {

class TreeBuilder {
 public:
  explicit TreeBuilder(Tree& tree) : tree_(tree) {}

  // The parser's next event; false once the first document is read or an
  // alias leads nowhere.
  bool event(const Event& event);
  // The reader's message for an alias that leads nowhere.
  const std::optional<std::string>& unknownAnchor() const { return unknownAnchor_; }

 private:
  // Adds `node` as the node of `event`, of `kind`: with its line, tag and
  // `text`, and as the node `anchor` names.
  std::uint32_t add(NodeKind kind, const Event& event, std::string_view anchor, std::string_view text = {},
                    Node node = {});
  void close();

  Tree& tree_;
  std::vector<std::uint32_t> open_;  // the document and the collections not yet ended
  std::optional<std::string> unknownAnchor_;
};

bool TreeBuilder::event(const Event& event) {
  switch (event.type) {
    case EventType::StreamEnd:
      return false;
    case EventType::DocumentStart:
      open_.push_back(add(NodeKind::Document, event, {}));
      break;
    case EventType::DocumentEnd:
      close();
      // Only the first document counts; what follows is not even scanned.
      return false;
    case EventType::MappingStart:
    case EventType::SequenceStart: {
      const NodeKind kind = event.type == EventType::MappingStart ? NodeKind::Mapping : NodeKind::Sequence;
      open_.push_back(add(kind, event, event.anchor));
      break;
    }
    case EventType::MappingEnd:
    case EventType::SequenceEnd:
      close();
      break;
    case EventType::Alias: {
      Node node;
      if (!tree_.anchored(event.anchor, node.target)) {
        unknownAnchor_ = Tree::unknownAnchor(event.anchor);
        return false;
      }
      // An alias's name is the anchor it refers to, not one it puts on itself.
      add(NodeKind::Alias, event, {}, event.anchor, node);
      break;
    }
    case EventType::Scalar:
      add(NodeKind::Scalar, event, event.anchor, event.value, {.plain = event.style == ScalarStyle::Plain});
      break;
    case EventType::StreamStart:
      break;
  }
  return true;
}

std::uint32_t TreeBuilder::add(NodeKind kind, const Event& event, std::string_view anchor,
                               std::string_view text, Node node) {
  node.kind = kind;
  node.line = lineOf(event.start);
  node.data = text.data();
  node.size = static_cast<std::uint32_t>(text.size());
  const Tag tag{event.tagPrefix, event.tagSuffix};
  return tree_.add(node, anchor, event.tagged ? &tag : nullptr);
}

void TreeBuilder::close() {
  tree_.close(open_.back());
  open_.pop_back();
}

std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree) {
  tree = Tree{};
  if (auto error = tree.load(content)) return error;
  TreeBuilder builder(tree);
  Parser parser(tree.input(), tree.store(), builder);
  if (!parser.parse()) return parser.problem().message();
  return builder.unknownAnchor();
}

}  // namespace yaml
