// The strict decoder: a record filled from the parser's nodes as they arrive, by its field table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yaml/resolve.h"
#include "yaml/scalar.h"
#include "yaml/schema.h"
#include "yaml/text_store.h"
#include "yaml/tree.h"

namespace yaml {

// A node as the parser hands it over, or as the tree kept it for aliases.
struct NodeView {
  static constexpr std::uint32_t unkept = UINT32_MAX;
  NodeKind kind = NodeKind::Scalar;
  bool plain = false;   // a scalar written without quotes or block indicator
  bool tagged = false;
  std::uint32_t line = 0;  // counted from 1
  std::uint32_t index = unkept;  // in the tree, where it is kept
  std::uint32_t target = 0;      // an alias's anchored node, in the tree
  std::string_view text;   // a scalar's; an alias's anchor name
  Tag tag;

  bool isCollection() const { return kind == NodeKind::Mapping || kind == NodeKind::Sequence; }
};

// Decodes one document's root into a value of a type, its nodes coming in
// document order: a collection's between its node() and its end(). An alias
// is decoded from the kept tree, its target's nodes passed through the same
// steps as those that arrive; nesting and aliases deepen a stack of frames,
// never the call stack.
class Decoder {
 public:
  // Texts within `viewable` are kept as they are; `length` is the content's,
  // by which a long list being read is sized.
  Decoder(const Tree& tree, const Type& type, void* dest, std::size_t length, TextStore& texts,
          std::string_view viewable)
      : tree_(tree), type_(type), dest_(dest), length_(length), texts_(texts), viewable_(viewable) {}

  // The parse has read `position` characters of the content.
  void at(std::size_t position) { position_ = position; }
  // The next node: a scalar or an alias whole, or a collection's start.
  void node(const NodeView& node) {
    if (stopped_ || passedOver(node)) return;
    take(node);
    if (unsettled_) settle();
  }
  // A mapping's key and its value, both scalars: as node(key), node(value).
  [[gnu::always_inline]] inline void entry(const NodeView& key, const NodeView& value);
  // The end of a list's item, a record, and the next item's start, read up
  // to `startAt`, where the item's frame may be the next one's: as end(),
  // then node() of the next mapping. False, with nothing done, anywhere else.
  [[gnu::always_inline]] inline bool nextRecord(std::size_t startAt);
  // The end of the collection last started.
  void end() {
    if (stopped_ || passedOverEnd()) return;
    endNode();
    if (unsettled_) settle();
  }
  // Whether the next node must be kept whole in the tree: a merge's list,
  // whose items are merged only once all are known.
  bool wantsKept() const { return keepNext_; }
  // The reader's message once every node was passed; call once.
  std::optional<std::string> result();

 private:
  struct Frame {
    enum class Kind : std::uint8_t { record, list, merge, skip, collect, aliasEnd } kind = Kind::record;
    bool awaitingValue = false;  // record: the key was read and its value is next
    // record, awaiting its value: how to take it
    enum class Value : std::uint8_t { field, skip, merge } value = Value::field;
    std::uint32_t node = NodeView::unkept;  // the collection's index in the tree, where kept
    std::uint32_t fieldsSet = 0;            // record: a bit per field set
    // record: keys read; list: items begun; skip, collect: depth
    std::uint32_t count = 0;
    std::size_t base = 0;   // list: the position it began at; merge: its first item in mergeItems_
    std::size_t replays = 0;  // merge: replays under it; one more is its item's
    const Type* type = nullptr;  // record, list, merge, aliasEnd: what is decoded
    void* dest = nullptr;
    const Field* field = nullptr;  // record, awaiting a field's value

    // Whether the frame passes over what it holds, counting only its depth.
    bool passesOver() const { return kind == Kind::skip || kind == Kind::collect; }
    // Whether its node is being decoded while it is open: a merge's list is only collected.
    bool marksNode() const { return node != NodeView::unkept && kind != Kind::collect; }
  };
  // A kept node's nodes passed again, for an alias or a merge.
  struct Replay {
    std::uint32_t cursor, limit;
    std::size_t endsBase;  // where its open collections' ends start in ends_
  };

  // A node, or a collection's end, within a collection passed over, which
  // only its depth counts: false where there is none. In line, so that the
  // levels of a nest passed over cost no call.
  bool passedOver(const NodeView& node) {
    if (stack_.empty()) return false;
    Frame& top = stack_.back();
    if (!top.passesOver()) return false;
    if (node.isCollection()) ++top.count;
    return true;
  }
  bool passedOverEnd() {
    Frame& top = stack_.back();
    if (!top.passesOver() || top.count == 0) return false;
    --top.count;
    return true;
  }
  // A copy of `node` for a step out of line. The steps in line take nodes
  // the parser builds in registers, but a node whose address is passed to a
  // call is built in memory on every path; its copy only on the path that
  // makes the call.
  static NodeView apart(const NodeView& node) { return node; }
  // Where each node goes: the top frame's next key, value or item.
  void take(const NodeView& node);
  // The next item of a list, counted and made: where it is decoded to.
  void* appendItem(Frame& list);
  // The root, or a node in a frame that is no record.
  void takeOther(const NodeView& node);
  void takeKey(Frame& record, const NodeView& node);
  void takeValue(Frame& record, const NodeView& node);
  void takeMerge(const Frame& record, const NodeView& node);
  void endNode();
  // Decodes `node` as a value of `type` into `dest`, a collection by the frame it opens.
  void begin(const NodeView& node, const Type& type, void* dest);
  // The same for an alias, counted already: its target's nodes, replayed.
  void beginAlias(const NodeView& alias, const Type& type, void* dest);
  // The same for a node an alias led to, counted already.
  void beginTarget(const NodeView& node, const Type& type, void* dest);
  void decodeScalar(const NodeView& node, const Type& type, void* dest);
  void decodeOtherScalar(const NodeView& node, const Type& type, void* dest);
  void assign(const NodeView& node, const ScalarValue& scalarValue, const Type& type, void* dest);
  // A key's name, which may point into keyStorage_; none when the key is no
  // text or decoding stopped.
  std::optional<std::string_view> keyName(const NodeView& node);
  // A merge key, or a key that is no untagged scalar.
  void takeOtherKey(Frame& record, const NodeView& node);
  // The field a key names, whose value comes next.
  void keyNamed(Frame& record, const NodeView& key, std::string_view name);
  Frame& push(Frame::Kind kind, const NodeView& node, const Type* type, void* dest);
  // A frame that passes over the nodes of a collection not decoded.
  void pushSkip();
  void pop();
  // Replays and merges begun run until both are done, before the next node arrives.
  void settle();
  void stepReplay();
  void stepMerge(Frame& merge);
  void beginMergeList(std::uint32_t list, const Type& type, void* dest);
  void replay(std::uint32_t index);
  NodeView kept(std::uint32_t index) const;
  bool visit();
  // Into an alias's nodes (+1) or out of them (-1).
  void stepAliasDepth(int step) {
    aliasDepth_ += step;
    watchFrom_ = aliasDepth_ > 0 ? 0 : aliased_ > 100 ? 1000 : UINT64_MAX;
  }
  bool stopAliasing();
  // Moves to an alias's target, which counts as visited and as reached
  // through an alias until the caller is done with it.
  bool followAlias(const NodeView& alias);
  bool stop(std::string message);
  void reserveRest(const Frame& list);
  std::string_view keepText(const NodeView& node, std::string_view text);
  std::string_view copyText(const NodeView& node, std::string_view text);
  std::string& newError(std::uint32_t line);
  void typeError(const NodeView& node, std::string_view tag, const Type& type);
  void fieldError(const NodeView& key, std::string_view name, std::string_view problem,
                  const Type& type);
  bool isMap(std::uint32_t index) const {
    return tree_.node(tree_.resolveAlias(index)).kind == NodeKind::Mapping;
  }

  const Tree& tree_;
  const Type& type_;
  void* dest_;
  std::size_t length_;
  TextStore& texts_;
  std::string_view viewable_;
  std::size_t position_ = 0;
  bool stopped_ = false;
  bool keepNext_ = false;
  bool unsettled_ = false;  // a replay or a merge was begun, and settle() has not run it
  std::uint64_t decoded_ = 0;
  std::uint64_t aliased_ = 0;
  unsigned aliasDepth_ = 0;
  // The count of nodes past which a visit looks at aliasing: 0 within an
  // alias, 1000 once more than 100 nodes were aliased, and none before.
  std::uint64_t watchFrom_ = UINT64_MAX;
  std::vector<Frame> stack_;
  std::vector<Replay> replays_;
  std::vector<std::uint32_t> ends_;  // of the collections open in replays
  std::vector<std::uint32_t> mergeItems_;
  // Per kept node, whether it is being decoded: made at the first alias,
  // the only thing that can lead back into a node.
  std::vector<bool> active_;
  // Copies of the scalars reached through aliases, by node.
  std::unordered_map<std::uint32_t, std::string_view> aliasedTexts_;
  // "yaml: unmarshal errors:" and the value errors in the order met.
  std::string errors_;
  TagStorage keyStorage_, valueStorage_;
  std::string stop_;
};

// The decoder's path for most nodes, in line where the parser hands them over.
namespace decoder_detail {

// A list still being read is sized from its first this many items.
inline constexpr std::uint32_t itemsToSizeListBy = 1024;

// Past 100 aliased nodes and 1000 in all, the share of nodes reached through
// aliases may not pass this; it shrinks as documents grow.
inline double allowedAliasShare(std::uint64_t decoded) {
  if (decoded <= 400000) return 0.99;
  if (decoded >= 4000000) return 0.10;
  return 0.99 - 0.89 * static_cast<double>(decoded - 400000) / (4000000 - 400000);
}

// Field keys are a few bytes: compared in line, where the general comparison
// would call memcmp, a call that costs more than the bytes it compares. Four
// to eight bytes are two words, which may overlap; one to three, their
// first, last and middle bytes.
[[gnu::always_inline]] inline bool sameKey(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char *x = a.data(), *y = b.data();
  const auto word = [](const char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  if (n - 4 <= 4) return word(x) == word(y) && word(x + n - 4) == word(y + n - 4);
  if (n - 1 < 3) return x[0] == y[0] && x[n - 1] == y[n - 1] && x[n / 2] == y[n / 2];
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// The index of the field `name` names, or the number of fields when none does.
std::size_t findField(const Type& type, std::string_view name);

// Through sameKey: a compare call would take the text's address, which puts
// a stack guard on every key's path.
[[gnu::always_inline]] inline bool isMergeKey(const NodeView& node) {
  if (node.kind != NodeKind::Scalar || !sameKey(node.text, "<<")) return false;
  return node.tagged ? node.tag.is(mergeTag) : node.plain;
}

// An untagged key's name: its text, unless that reads null, which names the
// empty key. In line, as every key asks: a call costs more than the test.
[[gnu::always_inline]] inline std::string_view untaggedName(const NodeView& key) {
  return key.plain && resolvesToNull(key.text) ? std::string_view{} : key.text;
}

}  // namespace decoder_detail

// Every node decoded passes here: kept inline, it is a count and a test
// until aliases are met.
[[gnu::always_inline]] inline bool Decoder::visit() {
  if (++decoded_ <= watchFrom_) [[likely]] return true;
  if (aliasDepth_ > 0) ++aliased_;
  if (aliased_ <= 100 || decoded_ <= 1000) return true;
  const double share = static_cast<double>(aliased_) / static_cast<double>(decoded_);
  return share <= decoder_detail::allowedAliasShare(decoded_) || stopAliasing();
}

[[gnu::always_inline]] inline void* Decoder::appendItem(Frame& list) {
  if (++list.count == decoder_detail::itemsToSizeListBy) reserveRest(list);
  return list.type->append(list.dest);
}

inline bool Decoder::nextRecord(std::size_t startAt) {
  // Most lists are of records, read one after another: where nothing else
  // is open above the list, and no alias has been met to mark a frame's
  // node, the item's frame is the next one's.
  if (stopped_ || stack_.size() < 2 || !active_.empty()) return false;
  Frame& item = stack_.back();
  Frame& list = stack_[stack_.size() - 2];
  // A record right above a list is one of its items.
  if (item.kind != Frame::Kind::record || list.kind != Frame::Kind::list) return false;
  at(startAt);
  void* dest = appendItem(list);
  // Once stopped nothing more is decoded: the frame may stay as it is.
  if (!visit()) return true;
  // Cleared as a new frame would be: its kind and type stay. Field by
  // field, as a whole frame written costs twice these stores.
  item.node = NodeView::unkept;
  item.fieldsSet = 0;
  item.count = 0;
  item.dest = dest;
  return true;
}

// Most entries are a record's key and value: taken together, as one step.
inline void Decoder::entry(const NodeView& key, const NodeView& value) {
  if (!stopped_ && !stack_.empty() && stack_.back().kind == Frame::Kind::record &&
      !stack_.back().awaitingValue) [[likely]] {
    // A scalar opens no frame and begins no replay: the value is the same
    // record's, and nothing is left to settle.
    takeKey(stack_.back(), key);
    if (!stopped_) takeValue(stack_.back(), value);
    return;
  }
  node(apart(key));
  node(apart(value));
}

[[gnu::always_inline]] inline void Decoder::takeKey(Frame& record, const NodeView& node) {
  record.awaitingValue = true;
  // Most keys are plain texts: read in line.
  if (node.kind == NodeKind::Scalar && !node.tagged && !decoder_detail::isMergeKey(node)) [[likely]] {
    record.value = Frame::Value::skip;
    if (visit()) keyNamed(record, node, decoder_detail::untaggedName(node));
    return;
  }
  takeOtherKey(record, apart(node));
}

[[gnu::always_inline]] inline void Decoder::keyNamed(Frame& record, const NodeView& key, std::string_view name) {
  const Type& type = *record.type;
  // Keys mostly come in the order of the table: the next field unset is tried first.
  const std::size_t next = record.count++;
  const bool inOrder = next < type.fields.size() && decoder_detail::sameKey(type.fields[next].key, name);
  const std::size_t i = inOrder ? next : decoder_detail::findField(type, name);
  if (i == type.fields.size()) return fieldError(apart(key), name, " not found in type ", type);
  const auto bit = std::uint32_t{1} << i;
  if (record.fieldsSet & bit) return fieldError(apart(key), name, " already set in type ", type);
  record.fieldsSet |= bit;
  record.value = Frame::Value::field;
  record.field = &type.fields[i];
}

[[gnu::always_inline]] inline void Decoder::takeValue(Frame& record, const NodeView& node) {
  record.awaitingValue = false;
  switch (record.value) {
    case Frame::Value::skip:
      if (node.isCollection()) pushSkip();
      return;
    case Frame::Value::field: {
      const Type& type = *record.field->type;
      void* dest = static_cast<char*>(record.dest) + record.field->offset;
      // Most values are scalars, decoded at once.
      if (node.kind == NodeKind::Scalar) {
        if (visit()) decodeScalar(node, type, dest);
        return;
      }
      begin(apart(node), type, dest);
      return;
    }
    case Frame::Value::merge:
      keepNext_ = false;
      takeMerge(record, apart(node));
      return;
  }
}

// Kept inline: most values are untagged texts and numbers.
[[gnu::always_inline]] inline void Decoder::decodeScalar(const NodeView& node, const Type& type, void* dest) {
  if (!node.tagged) {
    // Only a plain scalar resolves; a quoted one is text. A text takes any
    // reading but null as the text itself.
    if (type.kind == TypeKind::Text && !(node.plain && resolvesToNull(node.text))) {
      *static_cast<std::string_view*>(dest) = keepText(node, node.text);
      return;
    }
    // The common number, read without resolving the text.
    std::int64_t number = 0;
    if (type.kind == TypeKind::Int64 && node.plain && readPlainDecimal(node.text, number)) {
      *static_cast<std::int64_t*>(dest) = number;
      return;
    }
  }
  decodeOtherScalar(apart(node), type, dest);
}

[[gnu::always_inline]] inline std::string_view Decoder::keepText(const NodeView& node,
                                                                std::string_view text) {
  // Addresses compared as numbers: the text may lie in another block altogether.
  const auto from = reinterpret_cast<std::uintptr_t>(text.data()) -
                    reinterpret_cast<std::uintptr_t>(viewable_.data());
  if (from <= viewable_.size() && text.size() <= viewable_.size() - from) return text;
  return copyText(apart(node), text);
}

}  // namespace yaml
