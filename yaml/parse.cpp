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
  TreeBuilder(Tree& tree, TreeListener* listener, bool shortcuts)
      : tree_(tree), listener_(listener), shortcuts_(shortcuts) {}

  std::optional<std::string> build(std::string_view content);

 private:
  std::optional<std::string> handle(const Event& event);
  void scalar(const Event& event);
  std::uint32_t add(NodeKind kind, std::uint32_t line);
  // A scalar's node; its parts are passed apart, as they are read from an
  // event just written.
  std::uint32_t addScalar(const char* data, std::size_t size, std::uint32_t line, bool plain);
  void annotate(std::uint32_t index, const Event& event);
  void open(NodeKind kind, const Event& event);
  void close();
  // A mapping that may be a plain item: held back, or opened as any other.
  void openMapping(const Event& event);
  // Takes the next event into the held item: true for a scalar it may hold,
  // and for its end once it was decoded.
  bool hold(const Event& event);
  // Starts holding a mapping that begins on `line` in the sequence at hand.
  void holdItem(std::uint32_t line);
  // Takes a scalar into the held item, its parts passed apart as for addScalar.
  void holdScalar(const char* data, std::size_t size, std::uint32_t line, bool plain);
  // Takes a line read at once into the held item: its key and its value.
  void holdLine(const PlainEntry& line);
  // Ends the held item where `line` begins the next one, and holds that.
  void nextItem(const PlainEntry& line);
  // Makes the held item's nodes, as handling its events one by one would have.
  void makeItemNodes();

  struct Open {
    std::uint32_t index;
    bool mapping = false;
  };

  Tree& tree_;
  TreeListener* listener_;
  bool shortcuts_;  // lines read at once, list items held
  // The last event is not worth waking the decoder for: a collection just
  // opened, or a scalar or alias in a mapping, which is decoded in one go
  // when the mapping ends. Items of a list are woken for, so that each can
  // be dropped once decoded.
  bool idle_ = false;
  std::vector<Open> open_;  // the document and the collections not yet ended
  std::unordered_map<std::string_view, std::uint32_t> anchors_;
  bool finished_ = false;
  bool holding_ = false;  // item_ is being held
  PlainItem item_;
};

std::optional<std::string> TreeBuilder::build(std::string_view content) {
  // Offsets, lengths and node indices are 32 bits wide.
  if (content.size() > maxContentSize) return std::string(inputTooLarge);
  tree_ = Tree{};
  tree_.input_ = decodeInput(content);
  if (tree_.input_.text.size() > maxContentSize) return std::string(inputTooLarge);
  if (listener_) listener_->restart();
  Parser parser(tree_.input_, tree_.store_, shortcuts_);
  PlainEntry line;
  while (!finished_) {
    // A held item's lines need only their texts: read at once, without events.
    if (holding_ && item_.count + 2 <= PlainItem::most && parser.nextPlainLine(line)) {
      holdLine(line);
      continue;
    }
    if (holding_ && parser.nextItemLine(line)) {
      nextItem(line);
      continue;
    }
    const Event* event = parser.next();
    if (!event) return parser.problem().message();
    if (auto error = handle(*event)) return error;
    if (listener_ && !idle_) listener_->grown(event->end.offset);
  }
  return std::nullopt;
}

std::optional<std::string> TreeBuilder::handle(const Event& event) {
  if (holding_) {
    if (hold(event)) return std::nullopt;
    makeItemNodes();
  }
  // Most events are scalars: a test first is cheaper than a jump through a
  // table that event kinds in turn keep mispredicting.
  if (event.type == EventType::Scalar) [[likely]] {
    scalar(event);
    return std::nullopt;
  }
  idle_ = false;
  switch (event.type) {
    case EventType::StreamEnd:
      finished_ = true;
      break;
    case EventType::DocumentStart:
      open_.push_back({add(NodeKind::Document, lineOf(event.start))});
      break;
    case EventType::DocumentEnd:
      close();
      // Only the first document counts; what follows is not even scanned.
      finished_ = true;
      break;
    case EventType::MappingStart:
      openMapping(event);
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
      if (found == anchors_.end())
        return "yaml: unknown anchor '" + std::string(event.anchor) + "' referenced";
      std::uint32_t index = add(NodeKind::Alias, lineOf(event.start));
      Node& node = tree_.nodes_[index];
      node.target = found->second;
      node.data = event.anchor.data();
      node.size = static_cast<std::uint32_t>(event.anchor.size());
      idle_ = open_.back().mapping;
      break;
    }
    case EventType::Scalar:
    case EventType::StreamStart:
      break;
  }
  return std::nullopt;
}

void TreeBuilder::scalar(const Event& event) {
  const std::uint32_t index = addScalar(event.value.data(), event.value.size(), lineOf(event.start),
                                        event.style == ScalarStyle::Plain);
  // Most scalars carry neither anchor nor tag.
  if (!event.anchor.empty() || event.tagged) annotate(index, event);
  idle_ = open_.back().mapping;
}

// Every event adds a node: kept inline, the common case costs a few stores.
[[gnu::always_inline]] inline std::uint32_t TreeBuilder::add(NodeKind kind, std::uint32_t line) {
  auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
  // Made in place: a node built apart and copied in would be read back as a
  // whole right after being written field by field, which stalls the copy.
  Node& node = tree_.nodes_.emplace_back();
  node.kind = kind;
  node.line = line;
  return index;
}

[[gnu::always_inline]] inline std::uint32_t TreeBuilder::addScalar(const char* data, std::size_t size,
                                                                   std::uint32_t line, bool plain) {
  const std::uint32_t index = add(NodeKind::Scalar, line);
  Node& node = tree_.nodes_[index];
  node.data = data;
  node.size = static_cast<std::uint32_t>(size);
  node.plain = plain;
  return index;
}

void TreeBuilder::annotate(std::uint32_t index, const Event& event) {
  if (!event.anchor.empty()) {
    anchors_[event.anchor] = index;
    tree_.keptBelow_ = index + 1;
  }
  if (event.tagged) {
    tree_.tags_.push_back({event.tagPrefix, event.tagSuffix});
    tree_.nodes_[index].tag = static_cast<std::uint32_t>(tree_.tags_.size());
  }
}

void TreeBuilder::open(NodeKind kind, const Event& event) {
  std::uint32_t index = add(kind, lineOf(event.start));
  annotate(index, event);
  open_.push_back({index, kind == NodeKind::Mapping});
  idle_ = true;
}

void TreeBuilder::openMapping(const Event& event) {
  const Open& parent = open_.back();
  if (!listener_ || !shortcuts_ || !event.anchor.empty() || event.tagged || parent.mapping ||
      tree_.nodes_[parent.index].kind != NodeKind::Sequence)
    return open(NodeKind::Mapping, event);
  holdItem(lineOf(event.start));
}

void TreeBuilder::holdItem(std::uint32_t line) {
  holding_ = true;
  item_.sequence = open_.back().index;
  item_.line = line;
  item_.count = 0;
  idle_ = true;
}

bool TreeBuilder::hold(const Event& event) {
  if (event.type == EventType::Scalar) {
    if (!event.anchor.empty() || event.tagged || item_.count == PlainItem::most) return false;
    holdScalar(event.value.data(), event.value.size(), lineOf(event.start),
               event.style == ScalarStyle::Plain);
    return true;
  }
  if (event.type != EventType::MappingEnd) return false;
  item_.end = event.end.offset;
  if (!listener_->decodedItem(item_)) return false;
  // Decoded as its nodes would have been, and then dropped: the decoder
  // stands where it would, with nothing to wake it for.
  holding_ = false;
  idle_ = true;
  return true;
}

[[gnu::always_inline]] inline void TreeBuilder::holdScalar(const char* data, std::size_t size,
                                                           std::uint32_t line, bool plain) {
  ItemScalar& scalar = item_.scalars[item_.count++];
  scalar.data = data;
  scalar.size = static_cast<std::uint32_t>(size);
  scalar.line = line;
  scalar.plain = plain;
}

void TreeBuilder::holdLine(const PlainEntry& line) {
  const std::uint32_t number = lineOf(line.keyStart);  // the value's too
  const std::string_view key = line.key(), value = line.value();
  holdScalar(key.data(), key.size(), number, true);
  holdScalar(value.data(), value.size(), number, true);
}

// As the events would go: the mapping's end (hold, then handle and grown
// when the item was not decoded), then the next mapping's start (openMapping,
// which holds it: the sequence is at hand again), then the line's scalars.
void TreeBuilder::nextItem(const PlainEntry& line) {
  item_.end = line.mappingEnd.offset;
  if (!listener_->decodedItem(item_)) {
    makeItemNodes();
    close();
    listener_->grown(item_.end);
  }
  holdItem(lineOf(line.keyStart));
  holdLine(line);
}

void TreeBuilder::makeItemNodes() {
  holding_ = false;
  open_.push_back({add(NodeKind::Mapping, item_.line), true});
  for (std::uint32_t i = 0; i < item_.count; ++i) {
    const ItemScalar& scalar = item_.scalars[i];
    addScalar(scalar.data, scalar.size, scalar.line, scalar.plain);
  }
  idle_ = true;
}

void TreeBuilder::close() {
  const Open& done = open_.back();
  tree_.nodes_[done.index].end = static_cast<std::uint32_t>(tree_.nodes_.size());
  open_.pop_back();
}

std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree,
                                              TreeListener* listener, bool shortcuts) {
  return TreeBuilder(tree, listener, shortcuts).build(content);
}

}  // namespace yaml
