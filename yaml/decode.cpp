// The strict decoder: record mapping, merge keys, aliases with their limits, value errors.
// It keeps its own stack of open collections, so that nesting and chains of
// merges through aliases, which documents can make as deep as they are long,
// never deepen the call stack; and it can wait at any step for nodes not yet
// built, so that it decodes a document while it is parsed, dropping the list
// items it is done with.
#include "yaml/decode.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yaml/parse.h"
#include "yaml/resolve.h"
#include "yaml/scalar.h"
#include "yaml/tree.h"

namespace yaml {


namespace {

// A list still being parsed is sized from its first this many items.
constexpr std::uint32_t itemsToSizeListBy = 1024;

// Past 100 aliased nodes and 1000 in all, the share of nodes reached through
// aliases may not pass this; it shrinks as documents grow.
double allowedAliasShare(std::uint64_t decoded) {
  if (decoded <= 400000) return 0.99;
  if (decoded >= 4000000) return 0.10;
  return 0.99 - 0.89 * static_cast<double>(decoded - 400000) / (4000000 - 400000);
}

std::string quotedValue(std::string_view text) {
  std::string out = " `";
  if (text.size() > 10) {
    out.append(text.substr(0, 7));
    out += "...";
  } else {
    out.append(text);
  }
  out += '`';
  return out;
}

// Field keys are a few bytes: compared in line, where the general comparison
// would call memcmp three times per point, a call that costs more than the
// bytes it compares.
bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// An integer field's value from a reading: an integer, or a float in range
// truncated toward zero (2^63 is the first value out of range).
bool readInt64(const Resolved& resolved, std::int64_t& out) {
  if (resolved.reading == Reading::Int) {
    out = resolved.integer;
    return true;
  }
  constexpr double limit = 9223372036854775808.0;
  if (resolved.reading == Reading::Float && resolved.real >= -limit && resolved.real < limit) {
    out = static_cast<std::int64_t>(resolved.real);
    return true;
  }
  return false;
}

// The index of the field `name` names, or the number of fields when none does.
// Inline: every key of every record looks its field up.
[[gnu::always_inline]] inline std::size_t findField(const Type& type, std::string_view name) {
  const std::size_t count = type.fields.size();
  for (std::size_t i = 0; i < count; ++i)
    if (sameKey(type.fields[i].key, name)) return i;
  return count;
}

// A collection being decoded, or the end of an alias's target.
struct Frame {
  enum class Kind : std::uint8_t { record, list, merge, aliasEnd } kind = Kind::record;
  std::uint32_t node = 0;    // the mapping, sequence or merge list; the alias's target
  std::uint32_t cursor = 0;  // record, list: next child; merge: items left
  std::uint32_t fieldsSet = 0;   // record: a bit per field this mapping has set
  std::uint32_t itemsBegun = 0;  // list
  // merge: where its items start in mergeItems_; list: the parse position it began at
  std::size_t base = 0;
  const Type* type = nullptr;
  void* dest = nullptr;
  bool pending = false;  // record, list: the child at cursor is dealt with; pass it once built
};

enum class Step { progress, wait, stop };

// A scalar of a record decoded in one go.
struct PairText {
  std::string_view text;
  bool plain = false;
};

// The values of a record decoded in one go, read before any is assigned;
// left uninitialised until then, as most of the room goes unused (a view
// would be zeroed first: texts are kept as their parts).
struct PlainValues {
  static constexpr std::uint32_t most = 16;  // pairs
  const Field* fields[most];
  const char* textData[most];
  std::size_t textSize[most];
  std::int64_t numbers[most];
  bool nulls[most];
  std::uint32_t count = 0;
};

class Decoder {
 public:
  // `tree` may still be growing, from content `length` characters long; list
  // items decoded at its end are dropped.
  // Texts within `viewable` are kept as they are. `plainRecords` off decodes
  // every mapping step by step.
  Decoder(Tree& tree, const Type& type, void* dest, std::size_t length, TextStore& texts,
          std::string_view viewable, bool plainRecords)
      : tree_(tree),
        type_(type),
        dest_(dest),
        length_(length),
        texts_(texts),
        viewable_(viewable),
        plainRecords_(plainRecords) {}

  // Decodes as far as the nodes built so far allow, the parse having read
  // `position` characters; false once decoding stopped.
  bool advance(std::size_t position);
  // Decodes an item of the list at hand from its scalars, as it would from
  // its nodes, when the list waits for it and it is a plain record; false,
  // with nothing decoded, otherwise.
  bool plainItem(const PlainItem& item);
  // The reader's message, once the whole tree has been advanced over.
  // The outcome, handed over: call once.
  std::optional<std::string> result();

 private:
  // Each returns false when decoding must stop at once (stop_ holds why).
  bool begin(std::uint32_t index, const Type& type, void* dest);
  Step step();
  Step stepRecord(Frame& frame);
  // One key of a record and its value.
  Step stepRecordKey(Frame& frame);
  Step stepList(Frame& frame);
  void reserveRest(const Frame& list);
  // Moves a frame past its pending child once that is built; false while it is not.
  bool passPending(Frame& frame);
  bool beginMerge(std::uint32_t index, const Type& type, void* dest);
  // Decodes a whole mapping of plain pairs in one go, where nothing in it
  // can go wrong; false, with nothing decoded, otherwise.
  bool plainRecord(std::uint32_t index, const Type& type, void* dest, bool& ok);
  // Reads the values of a record's `pairs` plain pairs, `pair(i, key, value)`
  // giving each; false, with nothing decoded, when one is not plain or does
  // not fit, or a key is unknown or repeated.
  template <class Pair>
  bool readPlain(const Type& type, std::uint32_t pairs, Pair pair, PlainValues& values) const;
  // Assigns values read by readPlain to the record at `dest`, the mapping being node `index`.
  void assignPlain(const PlainValues& values, void* dest, std::uint32_t index);
  bool scalar(std::uint32_t index, const Type& type, void* dest);
  // Stores a scalar's reading into `dest`, or records why it does not fit.
  bool assign(std::uint32_t index, const ScalarValue& scalarValue, const Type& type, void* dest);
  // The text of scalar `index` where it lasts: as it is within the viewable
  // content, otherwise a copy, made once for a scalar that aliases reach.
  std::string_view keepText(std::uint32_t index, std::string_view text);
  // Decodes a key as text, which may point into keyStorage_; `skip` is set
  // when it is no text at all.
  bool key(std::uint32_t index, std::string_view& text, bool& skip);
  bool visit();
  // visit() for `count` nodes in a row.
  bool visitMany(std::uint32_t count);
  // Moves `index` from an alias to its anchored node, which counts as visited
  // and as reached through an alias until the caller leaves it.
  bool followAlias(std::uint32_t& index);
  bool stop(std::string message);
  // Opens a frame; the caller sets its cursor and base.
  Frame& push(Frame::Kind kind, std::uint32_t node, const Type* type, void* dest);
  void pop();
  void typeError(std::uint32_t index, std::string_view tag, const Type& type);
  // Starts the next value error, "line N", in the list; returns the list to go on writing.
  std::string& newError(std::uint32_t line);
  // "line N: field NAME" `problem` and the record type's name, N being the key's line.
  void fieldError(std::uint32_t key, std::string_view name, std::string_view problem,
                  const Type& type);
  // Whether a record's or list's cursor is past the last child of its collection, once built.
  bool finished(const Frame& frame) const {
    const std::uint32_t end = tree_.node(frame.node).end;
    return end != 0 && frame.cursor >= end;
  }
  bool isMergeKey(std::uint32_t index) const;
  // A mapping's or list's tag in value errors is its kind's, whatever tag it carries.
  std::string_view collectionTag(std::uint32_t index) const {
    return tree_.node(index).kind == NodeKind::Mapping ? "!!map" : "!!seq";
  }
  bool isMap(std::uint32_t index) const {
    return tree_.node(tree_.resolveAlias(index)).kind == NodeKind::Mapping;
  }

  Tree& tree_;
  const Type& type_;
  void* dest_;
  std::size_t length_;
  TextStore& texts_;
  std::string_view viewable_;
  bool plainRecords_;
  // Copies of the scalars reached through aliases, by node.
  std::unordered_map<std::uint32_t, std::string_view> aliasedTexts_;
  std::size_t position_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  std::uint64_t decoded_ = 0;
  std::uint64_t aliased_ = 0;
  unsigned aliasDepth_ = 0;
  std::vector<Frame> stack_;
  std::vector<std::uint32_t> mergeItems_;
  // Per node, whether it is being decoded: made at the first alias, the only
  // thing that can lead back into a node.
  std::vector<bool> active_;
  // "yaml: unmarshal errors:" and the value errors in the order met, each
  // written straight in: a long key repeated by many errors is held once more
  // only in the message itself.
  std::string errors_;
  TagStorage keyStorage_;    // what the current key's text may point into
  TagStorage valueStorage_;  // what the current value's text may point into
  std::string stop_;
};

bool Decoder::advance(std::size_t position) {
  position_ = position;
  if (stopped_) return false;
  if (!started_) {
    const std::uint32_t root = 1;  // the document's only child
    if (tree_.size() <= root) return true;
    started_ = true;
    stopped_ = !(visit() && begin(root, type_, dest_));
  }
  while (!stopped_ && !stack_.empty()) {
    const Step outcome = step();
    if (outcome == Step::wait) break;
    stopped_ = outcome == Step::stop;
  }
  return !stopped_;
}

std::optional<std::string> Decoder::result() {
  if (stopped_) return "yaml: " + stop_;
  if (errors_.empty()) return std::nullopt;
  return std::move(errors_);
}

std::string& Decoder::newError(std::uint32_t line) {
  if (errors_.empty()) errors_ = "yaml: unmarshal errors:";
  errors_ += "\n  line ";
  errors_ += std::to_string(line);
  return errors_;
}

bool Decoder::stop(std::string message) {
  stop_ = std::move(message);
  return false;
}

// Every node decoded passes here: kept inline, it is two counts and a test.
[[gnu::always_inline]] inline bool Decoder::visit() {
  ++decoded_;
  if (aliasDepth_ > 0) ++aliased_;
  if (aliased_ > 100 && decoded_ > 1000 &&
      static_cast<double>(aliased_) / static_cast<double>(decoded_) > allowedAliasShare(decoded_))
    return stop("document contains excessive aliasing");
  return true;
}

// Outside any alias no node adds to the aliased ones, and below 101 of those
// the share is not checked: the count then moves on at once.
[[gnu::always_inline]] inline bool Decoder::visitMany(std::uint32_t count) {
  if (aliasDepth_ == 0 && aliased_ <= 100) {
    decoded_ += count;
    return true;
  }
  for (std::uint32_t i = 0; i < count; ++i)
    if (!visit()) return false;
  return true;
}

// Made in place: a frame built apart and copied in would be read back whole
// right after being written field by field, which stalls the copy.
Frame& Decoder::push(Frame::Kind kind, std::uint32_t node, const Type* type, void* dest) {
  if (!active_.empty() && kind != Frame::Kind::aliasEnd) {
    if (node >= active_.size()) active_.resize(tree_.size());
    active_[node] = true;
  }
  Frame& frame = stack_.emplace_back();
  frame.kind = kind;
  frame.node = node;
  frame.type = type;
  frame.dest = dest;
  return frame;
}

void Decoder::pop() {
  const Frame& frame = stack_.back();
  if (frame.kind == Frame::Kind::aliasEnd) --aliasDepth_;
  if (frame.kind == Frame::Kind::merge) mergeItems_.resize(frame.base);
  if (!active_.empty() && frame.kind != Frame::Kind::aliasEnd) active_[frame.node] = false;
  stack_.pop_back();
}

bool Decoder::followAlias(std::uint32_t& index) {
  if (active_.empty()) {
    active_.resize(tree_.size());
    for (const Frame& frame : stack_)
      if (frame.kind != Frame::Kind::aliasEnd) active_[frame.node] = true;
  }
  const Node& alias = tree_.node(index);
  if (alias.target < active_.size() && active_[alias.target])
    return stop("anchor '" + std::string(tree_.aliasName(alias)) + "' value contains itself");
  ++aliasDepth_;
  index = alias.target;
  return visit();
}

void Decoder::typeError(std::uint32_t index, std::string_view tag, const Type& type) {
  const Node& node = tree_.node(index);
  std::string& text = newError(node.line);
  text += ": cannot unmarshal ";
  text += tag;
  if (node.kind == NodeKind::Scalar) text += quotedValue(tree_.text(node));
  text += " into ";
  text += type.name;
}

void Decoder::fieldError(std::uint32_t key, std::string_view name, std::string_view problem,
                         const Type& type) {
  std::string& text = newError(tree_.node(key).line);
  text += ": field ";
  text += name;
  text += problem;
  text += type.name;
}

bool Decoder::begin(std::uint32_t index, const Type& type, void* dest) {
  if (!visit()) return false;
  if (tree_.node(index).kind == NodeKind::Alias) {
    if (!followAlias(index)) return false;
    push(Frame::Kind::aliasEnd, index, nullptr, nullptr);
  }
  const Node& node = tree_.node(index);
  switch (node.kind) {
    case NodeKind::Mapping:
      if (type.kind == TypeKind::Record) {
        if (bool ok = true; plainRecords_ && plainRecord(index, type, dest, ok)) return ok;
        push(Frame::Kind::record, index, &type, dest).cursor = index + 1;
        return true;
      }
      typeError(index, collectionTag(index), type);
      return true;
    case NodeKind::Sequence:
      if (type.kind == TypeKind::List) {
        type.reset(dest);
        if (tree_.complete(index)) {
          std::size_t count = 0;
          for (std::uint32_t item = index + 1; item < node.end; item = tree_.skip(item)) ++count;
          type.reserve(dest, count);
        }
        Frame& list = push(Frame::Kind::list, index, &type, dest);
        list.cursor = index + 1;
        list.base = position_;
        return true;
      }
      typeError(index, collectionTag(index), type);
      return true;
    case NodeKind::Scalar:
      return scalar(index, type, dest);
    case NodeKind::Alias:
    case NodeKind::Document:
      break;
  }
  return true;
}

Step Decoder::step() {
  Frame& frame = stack_.back();
  switch (frame.kind) {
    case Frame::Kind::aliasEnd:
      pop();
      return Step::progress;
    case Frame::Kind::list:
      return stepList(frame);
    case Frame::Kind::merge: {
      if (frame.cursor == 0) {
        pop();
        return Step::progress;
      }
      // Items merge from the last to the first, so earlier ones win.
      const std::uint32_t item = mergeItems_[frame.base + --frame.cursor];
      if (!isMap(item)) {
        stop("map merge requires map or sequence of maps as the value");
        return Step::stop;
      }
      return begin(item, *frame.type, frame.dest) ? Step::progress : Step::stop;
    }
    case Frame::Kind::record:
      return stepRecord(frame);
  }
  return Step::progress;
}

bool Decoder::passPending(Frame& frame) {
  if (!frame.pending) return true;
  if (!tree_.complete(frame.cursor)) return false;
  frame.cursor = tree_.skip(frame.cursor);
  frame.pending = false;
  return true;
}

Step Decoder::stepList(Frame& frame) {
  const std::uint32_t item = frame.cursor;
  if (frame.pending) {
    if (!passPending(frame)) return Step::wait;
    // An item just built and decoded, that no alias can reach, is not needed again.
    if (tree_.node(frame.node).end == 0 && frame.cursor == tree_.size() && tree_.dropFrom(item))
      frame.cursor = item;
  }
  if (finished(frame)) {
    pop();
    return Step::progress;
  }
  if (frame.cursor >= tree_.size()) return Step::wait;
  frame.pending = true;
  if (++frame.itemsBegun == itemsToSizeListBy && tree_.node(frame.node).end == 0) reserveRest(frame);
  const Type& element = *frame.type->element;
  return begin(frame.cursor, element, frame.type->append(frame.dest)) ? Step::progress
                                                                     : Step::stop;
}

// A list still being parsed cannot be counted. Its first items, at their
// pace over the rest of the content, tell its likely length, so that a long
// list is not copied each time it outgrows its room. The room is only a
// hint: it is capped, and when it cannot be had the list grows as it goes.
void Decoder::reserveRest(const Frame& list) {
  if (position_ <= list.base || position_ >= length_) return;
  const double perItem = static_cast<double>(position_ - list.base) / list.itemsBegun;
  const double likely = list.itemsBegun + 1.05 * static_cast<double>(length_ - position_) / perItem;
  const double most =
      4.0 * static_cast<double>(length_) / static_cast<double>(list.type->elementSize);
  try {
    list.type->reserve(list.dest, static_cast<std::size_t>(std::min(likely, most)));
  } catch (const std::bad_alloc&) {
  }
}

// Goes through the record's keys for as long as each value is a scalar,
// decoded at once; a collection or an alias as a value has its own frame.
Step Decoder::stepRecord(Frame& frame) {
  const std::size_t depth = stack_.size();
  for (;;) {
    if (!passPending(frame)) return Step::wait;
    const Step outcome = stepRecordKey(frame);
    // A frame pushed or popped may have moved `frame`: the caller goes on.
    if (outcome != Step::progress || stack_.size() != depth) return outcome;
  }
}

Step Decoder::stepRecordKey(Frame& frame) {
  if (finished(frame)) {
    pop();
    return Step::progress;
  }
  const std::uint32_t keyIndex = frame.cursor;
  // Nothing is visited until the key is whole and its value has begun.
  if (keyIndex >= tree_.size() || !tree_.complete(keyIndex)) return Step::wait;
  const std::uint32_t valueIndex = tree_.skip(keyIndex);
  if (valueIndex >= tree_.size()) return Step::wait;
  const Type& type = *frame.type;
  void* dest = frame.dest;
  if (isMergeKey(keyIndex)) {
    if (tree_.node(valueIndex).kind == NodeKind::Sequence && !tree_.complete(valueIndex))
      return Step::wait;
    frame.cursor = valueIndex;
    frame.pending = true;
    return beginMerge(valueIndex, type, dest) ? Step::progress : Step::stop;
  }

  bool skip = false;
  std::string_view name;
  if (!key(keyIndex, name, skip)) return Step::stop;
  frame.cursor = valueIndex;
  frame.pending = true;
  if (skip) return Step::progress;
  const std::size_t i = findField(type, name);
  if (i == type.fields.size()) {
    fieldError(keyIndex, name, " not found in type ", type);
    return Step::progress;
  }
  const auto bit = std::uint32_t{1} << i;
  if (frame.fieldsSet & bit) {
    fieldError(keyIndex, name, " already set in type ", type);
    return Step::progress;
  }
  frame.fieldsSet |= bit;
  const Field& field = type.fields[i];
  return begin(valueIndex, *field.type, field.access(dest)) ? Step::progress : Step::stop;
}

// The common item of a list: a finished mapping of untagged scalars whose
// keys are distinct fields and whose values fit them. Decoding it step by
// step would visit the same nodes and assign the same values.
bool Decoder::plainRecord(std::uint32_t index, const Type& type, void* dest, bool& ok) {
  const std::uint32_t end = tree_.node(index).end;
  if (end == 0 || (end - index) % 2 != 1) return false;
  PlainValues values;
  auto pair = [&](std::uint32_t i, PairText& key, PairText& value) {
    const Node& keyNode = tree_.node(index + 1 + 2 * i);
    const Node& valueNode = tree_.node(index + 2 + 2 * i);
    if (keyNode.kind != NodeKind::Scalar || keyNode.tagged() || valueNode.kind != NodeKind::Scalar ||
        valueNode.tagged())
      return false;
    key = {tree_.text(keyNode), keyNode.plain};
    value = {tree_.text(valueNode), valueNode.plain};
    return true;
  };
  if (!readPlain(type, (end - index - 1) / 2, pair, values)) return false;
  // The same visits as step by step: each key and value, the mapping's own being made.
  ok = visitMany(end - index - 1);
  if (ok) assignPlain(values, dest, index);
  return true;
}

bool Decoder::plainItem(const PlainItem& item) {
  if (stopped_ || stack_.empty() || aliasDepth_ != 0 || item.count % 2 != 0) return false;
  Frame& list = stack_.back();
  if (list.kind != Frame::Kind::list || list.node != item.sequence || list.pending ||
      list.cursor != tree_.size())
    return false;
  const Type& element = *list.type->element;
  if (element.kind != TypeKind::Record) return false;
  PlainValues values;
  auto pair = [&](std::uint32_t i, PairText& key, PairText& value) {
    const ItemScalar& keyScalar = item.scalars[2 * i];
    const ItemScalar& valueScalar = item.scalars[2 * i + 1];
    key = {keyScalar.text(), keyScalar.plain};
    value = {valueScalar.text(), valueScalar.plain};
    return true;
  };
  if (!readPlain(element, item.count / 2, pair, values)) return false;
  // What stepList and begin do for the item's nodes, which are then dropped;
  // the list then waits for its next item as it would.
  position_ = item.end;
  if (++list.itemsBegun == itemsToSizeListBy) reserveRest(list);
  void* dest = list.type->append(list.dest);
  // The mapping's visit, then its keys' and values'.
  if (!visitMany(item.count + 1)) {
    stopped_ = true;
    return true;
  }
  // Outside aliases no text is looked up by its node: the mapping's index is moot.
  assignPlain(values, dest, 0);
  return true;
}

template <class Pair>
bool Decoder::readPlain(const Type& type, std::uint32_t pairs, Pair pair, PlainValues& values) const {
  if (pairs > PlainValues::most) return false;
  std::uint32_t seen = 0;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    PairText key, value;
    if (!pair(i, key, value)) return false;
    if (key.plain && resolvesToNull(key.text)) return false;
    // An unknown key, a merge key among them, or a repeated one goes step by step.
    // Keys mostly come in the order of the table.
    const std::size_t f =
        i < type.fields.size() && sameKey(type.fields[i].key, key.text) ? i : findField(type, key.text);
    if (f == type.fields.size() || (seen & (std::uint32_t{1} << f))) return false;
    seen |= std::uint32_t{1} << f;
    const Field* field = &type.fields[f];
    values.fields[i] = field;
    values.textData[i] = value.text.data();
    values.textSize[i] = value.text.size();
    if (field->type->kind == TypeKind::Text) {
      values.nulls[i] = value.plain && resolvesToNull(value.text);
    } else if (field->type->kind == TypeKind::Int64) {
      values.nulls[i] = false;
      if (value.plain && readPlainDecimal(value.text, values.numbers[i])) continue;
      // A quoted value is text, which an integer does not take.
      const Resolved resolved = value.plain ? resolveScalar(value.text) : Resolved{};
      values.nulls[i] = resolved.reading == Reading::Null;
      if (!values.nulls[i] && !readInt64(resolved, values.numbers[i])) return false;
    } else {
      return false;
    }
  }
  values.count = pairs;
  return true;
}

void Decoder::assignPlain(const PlainValues& values, void* dest, std::uint32_t index) {
  for (std::uint32_t i = 0; i < values.count; ++i) {
    void* value = values.fields[i]->access(dest);
    const Type& fieldType = *values.fields[i]->type;
    if (values.nulls[i])
      fieldType.reset(value);
    else if (fieldType.kind == TypeKind::Text)
      *static_cast<std::string_view*>(value) =
          keepText(index + 2 + 2 * i, {values.textData[i], values.textSize[i]});
    else
      *static_cast<std::int64_t*>(value) = values.numbers[i];
  }
}

bool Decoder::beginMerge(std::uint32_t index, const Type& type, void* dest) {
  const Node& node = tree_.node(index);
  if (node.kind != NodeKind::Sequence) {
    if (!isMap(index)) return stop("map merge requires map or sequence of maps as the value");
    return begin(index, type, dest);
  }
  const std::size_t base = mergeItems_.size();
  for (std::uint32_t item = index + 1; item < node.end; item = tree_.skip(item))
    mergeItems_.push_back(item);
  const auto count = static_cast<std::uint32_t>(mergeItems_.size() - base);
  Frame& merge = push(Frame::Kind::merge, index, &type, dest);
  merge.cursor = count;
  merge.base = base;
  return true;
}

bool Decoder::scalar(std::uint32_t index, const Type& type, void* dest) {
  const Node& node = tree_.node(index);
  if (!node.tagged()) {
    // Only a plain scalar resolves; a quoted one is text. A text takes any
    // reading but null as the text itself.
    const std::string_view text = tree_.text(node);
    if (type.kind == TypeKind::Text && !(node.plain && resolvesToNull(text))) {
      *static_cast<std::string_view*>(dest) = keepText(index, text);
      return true;
    }
    return assign(index, {node.plain ? resolveScalar(text) : Resolved{}, text, {}}, type, dest);
  }
  ScalarValue scalarValue;
  if (auto error = interpretTaggedScalar(tree_, index, scalarValue, valueStorage_))
    return stop(std::move(*error));
  return assign(index, scalarValue, type, dest);
}

bool Decoder::assign(std::uint32_t index, const ScalarValue& scalarValue, const Type& type,
                     void* dest) {
  const Resolved& resolved = scalarValue.resolved;
  if (resolved.reading == Reading::Null) {
    type.reset(dest);
    return true;
  }
  switch (type.kind) {
    case TypeKind::Text:
      *static_cast<std::string_view*>(dest) = keepText(index, scalarValue.text);
      return true;
    case TypeKind::Int64:
      if (readInt64(resolved, *static_cast<std::int64_t*>(dest))) return true;
      break;
    case TypeKind::Record:
    case TypeKind::List:
      break;
  }
  typeError(index, scalarValue.messageTag(), type);
  return true;
}

std::string_view Decoder::keepText(std::uint32_t index, std::string_view text) {
  // Addresses compared as numbers: the text may lie in another block altogether.
  const auto from = reinterpret_cast<std::uintptr_t>(text.data()) -
                    reinterpret_cast<std::uintptr_t>(viewable_.data());
  if (from <= viewable_.size() && text.size() <= viewable_.size() - from) return text;
  if (aliasDepth_ == 0) return texts_.keep(text);
  auto [found, added] = aliasedTexts_.try_emplace(index);
  if (added) found->second = texts_.keep(text);
  return found->second;
}

bool Decoder::isMergeKey(std::uint32_t index) const {
  const Node& node = tree_.node(index);
  if (node.kind != NodeKind::Scalar || tree_.text(node) != "<<") return false;
  return node.tagged() ? tree_.tag(index).is(mergeTag) : node.plain;
}

bool Decoder::key(std::uint32_t index, std::string_view& text, bool& skip) {
  if (!visit()) return false;
  const bool throughAlias = tree_.node(index).kind == NodeKind::Alias;
  if (throughAlias && !followAlias(index)) return false;
  const Node& node = tree_.node(index);
  bool ok = true;
  if (node.kind != NodeKind::Scalar) {
    typeError(index, collectionTag(index), textType);
    skip = true;
  } else if (!node.tagged()) {
    // Only a null reading changes what an untagged key says.
    text = tree_.text(node);
    if (node.plain && resolvesToNull(text)) text = {};
  } else if (ScalarValue scalarValue;
             auto error = interpretTaggedScalar(tree_, index, scalarValue, keyStorage_)) {
    ok = stop(std::move(*error));
  } else {
    text = scalarValue.resolved.reading == Reading::Null ? std::string_view{} : scalarValue.text;
  }
  if (throughAlias) --aliasDepth_;
  return ok;
}

// Decodes each event's nodes as soon as they are built.
class FollowingDecoder final : public TreeListener {
 public:
  FollowingDecoder(Tree& tree, const Type& type, void* value, std::size_t length,
                   TextStore& texts, std::string_view viewable, bool shortcuts)
      : tree_(tree),
        type_(type),
        value_(value),
        length_(length),
        texts_(texts),
        viewable_(viewable),
        shortcuts_(shortcuts) {}

  void restart() override {
    type_.reset(value_);
    decoder_.emplace(tree_, type_, value_, length_, texts_, viewable_, shortcuts_);
  }
  void grown(std::size_t position) override { decoder_->advance(position); }
  bool decodedItem(const PlainItem& item) override { return decoder_->plainItem(item); }
  std::optional<std::string> result() {
    return decoder_ ? decoder_->result() : std::nullopt;
  }

 private:
  Tree& tree_;
  const Type& type_;
  void* value_;
  std::size_t length_;
  TextStore& texts_;
  std::string_view viewable_;
  bool shortcuts_;
  std::optional<Decoder> decoder_;
};

}  // namespace

std::optional<std::string> decodeDocument(std::string_view content, const Type& type, void* value,
                                          TextStore& texts, DecodeOptions options) {
  Tree tree;
  const bool viewContent = options.views == TextViews::intoContent;
  FollowingDecoder decoder(tree, type, value, content.size(), texts,
                           viewContent ? content : std::string_view{}, options.shortcuts);
  // A syntax error anywhere in the document is reported alone, whatever was decoded.
  if (auto error = parseFirstDocument(content, tree, &decoder, options.shortcuts)) return error;
  return decoder.result();
}

}  // namespace yaml
