// A document read into a record: the parser's events passed to the decoder, with the nodes aliases need kept.
#include "yaml/decode.h"

#include <vector>

#include "yaml/decoder.h"
#include "yaml/parser.h"

namespace yaml {

// Passes the first document's nodes to the decoder as the parser reads them.
// A node is kept in the tree only when an alias may lead to it (it carries an
// anchor, or stands in a kept collection) or the decoder asks for it whole.
class DocumentReader {
 public:
  // The parser's next event; false once the first document is read or an
  // alias leads nowhere. Inlined where the parser makes each kind of event,
  // so that only the fields that kind sets are read.
  [[gnu::always_inline]] inline bool event(const Event& event);
  // A mapping entry's two scalars, neither with properties.
  [[gnu::always_inline]] inline bool entry(const Event& key, const Event& value);
  // An item's mapping ending, and the next item's starting.
  [[gnu::always_inline]] inline bool nextItem(const Event& end, const Event& start);

 private:
  DocumentReader(Tree& tree, Decoder& decoder) : tree_(tree), decoder_(decoder) {}
  NodeView view(const Event& event, NodeKind kind) const;
  NodeView scalarView(const Event& event) const;
  // Keeps `node` in the tree where it must be, setting its index; `anchor`
  // is the name it may be reached by.
  void keep(NodeView& node, std::string_view anchor, bool whole) {
    if (!kept_.empty() || !anchor.empty() || whole) add(node, anchor);
  }
  void add(NodeView& node, std::string_view anchor);

  Tree& tree_;
  Decoder& decoder_;
  std::uint32_t depth_ = 0;  // of the collections open
  // Those of them kept, innermost last, by their index in the tree and the
  // depth they opened at: what they hold is kept too. Most collections are
  // not, and cost no entry here.
  struct Kept {
    std::uint32_t index, depth;
  };
  std::vector<Kept> kept_;
  std::optional<std::string> unknownAnchor_;  // the reader's message for an alias that leads nowhere

  friend std::optional<std::string> decodeDocument(std::string_view content, const Type& type, void* value,
                                                   TextStore& texts, DecodeOptions options);
};

NodeView DocumentReader::view(const Event& event, NodeKind kind) const {
  NodeView node;
  node.kind = kind;
  node.line = lineOf(event.start);
  node.tagged = event.tagged;
  if (event.tagged) node.tag = {event.tagPrefix, event.tagSuffix};
  return node;
}

NodeView DocumentReader::scalarView(const Event& event) const {
  NodeView node = view(event, NodeKind::Scalar);
  node.text = event.value;
  node.plain = event.style == ScalarStyle::Plain;
  return node;
}

void DocumentReader::add(NodeView& node, std::string_view anchor) {
  const Node kept{.data = node.text.data(), .size = static_cast<std::uint32_t>(node.text.size()), .line = node.line,
                  .target = node.target, .kind = node.kind, .plain = node.plain};
  node.index = tree_.add(kept, anchor, node.tagged ? &node.tag : nullptr);
}

inline bool DocumentReader::event(const Event& event) {
  decoder_.at(event.end.offset);
  switch (event.type) {
    case EventType::StreamStart:
    case EventType::DocumentStart:
      return true;
    // Only the first document counts; what follows is not even scanned.
    case EventType::StreamEnd:
    case EventType::DocumentEnd:
      return false;
    case EventType::Scalar: {
      NodeView node = scalarView(event);
      keep(node, event.anchor, false);
      decoder_.node(node);
      return true;
    }
    case EventType::Alias: {
      NodeView node = view(event, NodeKind::Alias);
      if (!tree_.anchored(event.anchor, node.target)) {
        unknownAnchor_ = Tree::unknownAnchor(event.anchor);
        return false;
      }
      node.text = event.anchor;
      keep(node, {}, false);
      decoder_.node(node);
      return true;
    }
    case EventType::MappingStart:
    case EventType::SequenceStart: {
      const bool sequence = event.type == EventType::SequenceStart;
      NodeView node = view(event, sequence ? NodeKind::Sequence : NodeKind::Mapping);
      keep(node, event.anchor, sequence && decoder_.wantsKept());
      ++depth_;
      if (node.index != NodeView::unkept) kept_.push_back({node.index, depth_});
      decoder_.node(node);
      return true;
    }
    case EventType::MappingEnd:
    case EventType::SequenceEnd:
      // Whole in the tree before the decoder hears of its end.
      if (!kept_.empty() && kept_.back().depth == depth_) {
        tree_.close(kept_.back().index);
        kept_.pop_back();
      }
      --depth_;
      decoder_.end();
      return true;
  }
  return true;
}

inline bool DocumentReader::entry(const Event& key, const Event& value) {
  // Within a kept collection both are kept, one at a time.
  if (!kept_.empty()) return event(key) && event(value);
  decoder_.at(value.end.offset);
  decoder_.entry(scalarView(key), scalarView(value));
  return true;
}

inline bool DocumentReader::nextItem(const Event& end, const Event& start) {
  // Within a kept collection, and where the decoder takes no next record,
  // the two are passed one at a time.
  if (kept_.empty() && decoder_.nextRecord(start.end.offset)) return true;
  return event(end) && event(start);
}

std::optional<std::string> decodeDocument(std::string_view content, const Type& type, void* value,
                                          TextStore& texts, DecodeOptions options) {
  Tree tree;
  if (auto error = tree.load(content)) return error;
  type.reset(value);
  const std::string_view viewable = options.views == TextViews::intoContent ? content : std::string_view{};
  Decoder decoder(tree, type, value, content.size(), texts, viewable);
  DocumentReader reader(tree, decoder);
  Parser parser(tree.input(), tree.store(), reader);
  // A syntax error anywhere in the document is reported alone, whatever was decoded.
  if (!parser.parse()) return parser.problem().message();
  if (reader.unknownAnchor_) return reader.unknownAnchor_;
  return decoder.result();
}

}  // namespace yaml
