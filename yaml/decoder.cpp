// The strict decoder: record mapping, merge keys, aliases with their limits, value errors.
#include "yaml/decoder.h"

#include <algorithm>
#include <new>

namespace yaml {
namespace {

// An integer field's value from a reading: an integer, or a float in range
// truncated toward zero (2^63 is the first value out of range).
bool readInt64(const Resolved& resolved, std::int64_t& out) {
  constexpr double limit = 9223372036854775808.0;
  if (resolved.reading == Reading::Int)
    out = resolved.integer;
  else if (resolved.reading == Reading::Float && resolved.real >= -limit && resolved.real < limit)
    out = static_cast<std::int64_t>(resolved.real);
  else
    return false;
  return true;
}

// A mapping's or list's tag in value errors is its kind's, whatever tag it carries.
std::string_view collectionTag(const NodeView& node) {
  return node.kind == NodeKind::Mapping ? "!!map" : "!!seq";
}

constexpr char badMerge[] = "map merge requires map or sequence of maps as the value";

}  // namespace

std::optional<std::string> Decoder::result() {
  if (stopped_) return "yaml: " + stop_;
  if (errors_.empty()) return std::nullopt;
  return std::move(errors_);
}

std::size_t decoder_detail::findField(const Type& type, std::string_view name) {
  const std::size_t count = type.fields.size();
  for (std::size_t i = 0; i < count; ++i)
    if (sameKey(type.fields[i].key, name)) return i;
  return count;
}

[[gnu::noinline]] bool Decoder::stop(std::string message) {
  stop_ = std::move(message);
  stopped_ = true;
  return false;
}

// Out of line: the message made in line would put a stack guard on every node's path.
[[gnu::noinline]] bool Decoder::stopAliasing() { return stop("document contains excessive aliasing"); }

void Decoder::take(const NodeView& node) {
  // Most nodes are keys and values: a test first is cheaper than a jump
  // through a table that frame kinds in turn keep mispredicting, and the
  // rest out of line leaves this path a small frame.
  if (!stack_.empty()) [[likely]] {
    Frame& top = stack_.back();
    if (top.kind == Frame::Kind::record) [[likely]] {
      if (top.awaitingValue)
        takeValue(top, node);
      else
        takeKey(top, node);
      return;
    }
    // An item of a list, of which there may be as many.
    if (top.kind == Frame::Kind::list) {
      begin(node, *top.type->element, appendItem(top));
      return;
    }
  }
  takeOther(node);
}

[[gnu::noinline]] void Decoder::takeOther(const NodeView& node) {
  if (stack_.empty()) {
    // The document's root, counted after the document itself: the only node
    // with no frame open, as every collection begun opens one until its end.
    if (visit()) begin(node, type_, dest_);
    return;
  }
  // Only a merge's and an alias's frame are left: take() fed records and
  // lists, and frames that pass over saw the node before it.
  Frame& top = stack_.back();
  if (top.kind == Frame::Kind::merge)
    begin(node, *top.type, top.dest);
  else
    beginTarget(node, *top.type, top.dest);
}

void Decoder::endNode() {
  Frame& top = stack_.back();
  if (top.kind != Frame::Kind::collect) return pop();
  // A merge's list, kept whole: its items are merged now.
  const Frame collect = top;
  pop();
  beginMergeList(collect.node, *collect.type, collect.dest);
}

[[gnu::noinline]] void Decoder::takeOtherKey(Frame& record, const NodeView& node) {
  if (decoder_detail::isMergeKey(node)) {
    record.value = Frame::Value::merge;
    keepNext_ = true;
    return;
  }
  record.value = Frame::Value::skip;
  if (const std::optional<std::string_view> name = keyName(node)) return keyNamed(record, node, *name);
  if (!stopped_ && node.isCollection()) pushSkip();
}

[[gnu::noinline]] void Decoder::takeMerge(const Frame& record, const NodeView& node) {
  if (node.kind == NodeKind::Sequence) {
    // Merged once all its items are known, from the tree that keeps it.
    push(Frame::Kind::collect, {}, record.type, record.dest).node = node.index;
    return;
  }
  if (node.kind == NodeKind::Mapping || (node.kind == NodeKind::Alias && isMap(node.target)))
    return begin(node, *record.type, record.dest);
  stop(badMerge);
}

[[gnu::noinline]] void Decoder::beginMergeList(std::uint32_t list, const Type& type, void* dest) {
  Frame& merge = push(Frame::Kind::merge, kept(list), &type, dest);
  merge.base = mergeItems_.size();
  const Node& node = tree_.node(list);
  for (std::uint32_t item = list + 1; item < node.end; item = tree_.skip(item)) mergeItems_.push_back(item);
  merge.replays = replays_.size();
  unsettled_ = true;
}

void Decoder::stepMerge(Frame& merge) {
  if (mergeItems_.size() == merge.base) return pop();
  // Items merge from the last to the first, so earlier ones win.
  const std::uint32_t item = mergeItems_.back();
  mergeItems_.pop_back();
  if (isMap(item))
    replay(item);
  else
    stop(badMerge);
}

[[gnu::noinline]] void Decoder::begin(const NodeView& node, const Type& type, void* dest) {
  if (!visit()) return;
  if (node.kind != NodeKind::Alias) return beginTarget(node, type, dest);
  beginAlias(node, type, dest);
}

// Out of line, as the frame it pushes for no node would put a stack guard on every begin.
[[gnu::noinline]] void Decoder::beginAlias(const NodeView& alias, const Type& type, void* dest) {
  if (!followAlias(alias)) return;
  push(Frame::Kind::aliasEnd, {}, &type, dest);
  replay(alias.target);
}

// In line in both callers: an item of a list begins here, and a level of a nest.
[[gnu::always_inline]] inline void Decoder::beginTarget(const NodeView& node, const Type& type, void* dest) {
  switch (node.kind) {
    case NodeKind::Mapping:
      if (type.kind == TypeKind::Record) {
        push(Frame::Kind::record, node, &type, dest);
        return;
      }
      break;
    case NodeKind::Sequence:
      if (type.kind == TypeKind::List) {
        type.reset(dest);
        if (node.index != NodeView::unkept && tree_.complete(node.index)) {
          std::size_t count = 0;
          const std::uint32_t end = tree_.node(node.index).end;
          for (std::uint32_t item = node.index + 1; item < end; item = tree_.skip(item)) ++count;
          type.reserve(dest, count);
        }
        push(Frame::Kind::list, node, &type, dest).base = position_;
        return;
      }
      break;
    case NodeKind::Scalar:
      return decodeScalar(node, type, dest);
    case NodeKind::Alias:
    case NodeKind::Document:
      return;
  }
  typeError(node, collectionTag(node), type);
  pushSkip();
}

// A list still being read cannot be counted. Its first items, at their pace
// over the rest of the content, tell its likely length, so that a long list
// is not copied each time it outgrows its room. The room is only a hint: it
// is capped, and when it cannot be had the list grows as it goes.
[[gnu::noinline]] void Decoder::reserveRest(const Frame& list) {
  // None read since it began: a list kept whole, replayed and sized already.
  if (position_ <= list.base || position_ >= length_) return;
  const double perItem = static_cast<double>(position_ - list.base) / list.count;
  const double likely = list.count + 1.05 * static_cast<double>(length_ - position_) / perItem;
  const double most = 4.0 * static_cast<double>(length_) / static_cast<double>(list.type->elementSize);
  try {
    list.type->reserve(list.dest, static_cast<std::size_t>(std::min(likely, most)));
  } catch (const std::bad_alloc&) {
  }
}

[[gnu::noinline]] void Decoder::decodeOtherScalar(const NodeView& node, const Type& type, void* dest) {
  if (!node.tagged)
    return assign(node, {node.plain ? resolveScalar(node.text) : Resolved{}, node.text, {}}, type, dest);
  ScalarValue scalarValue;
  if (auto error = interpretTaggedScalar(node.text, node.tag, scalarValue, valueStorage_))
    stop(std::move(*error));
  else
    assign(node, scalarValue, type, dest);
}

void Decoder::assign(const NodeView& node, const ScalarValue& scalarValue, const Type& type, void* dest) {
  const Resolved& resolved = scalarValue.resolved;
  if (resolved.reading == Reading::Null) return type.reset(dest);
  if (type.kind == TypeKind::Text) {
    *static_cast<std::string_view*>(dest) = keepText(node, scalarValue.text);
    return;
  }
  if (type.kind == TypeKind::Int64 && readInt64(resolved, *static_cast<std::int64_t*>(dest))) return;
  typeError(node, scalarValue.messageTag(), type);
}

[[gnu::noinline]] std::string_view Decoder::copyText(const NodeView& node, std::string_view text) {
  if (aliasDepth_ == 0) return texts_.keep(text);
  // Within an alias every node is a kept one: its copy is made once.
  auto [found, added] = aliasedTexts_.try_emplace(node.index);
  if (added) found->second = texts_.keep(text);
  return found->second;
}

[[gnu::noinline]] std::optional<std::string_view> Decoder::keyName(const NodeView& node) {
  const bool throughAlias = node.kind == NodeKind::Alias;
  if (!visit() || (throughAlias && !followAlias(node))) return std::nullopt;
  const NodeView key = throughAlias ? kept(node.target) : node;
  std::optional<std::string_view> name;
  if (key.kind != NodeKind::Scalar) {
    typeError(key, collectionTag(key), textType);
  } else if (!key.tagged) {
    name = decoder_detail::untaggedName(key);
  } else if (ScalarValue scalarValue;
             auto error = interpretTaggedScalar(key.text, key.tag, scalarValue, keyStorage_)) {
    stop(std::move(*error));
  } else {
    name = scalarValue.resolved.reading == Reading::Null ? std::string_view{} : scalarValue.text;
  }
  if (throughAlias) stepAliasDepth(-1);
  return name;
}

[[gnu::noinline]] bool Decoder::followAlias(const NodeView& alias) {
  if (active_.empty()) {
    active_.resize(tree_.size());
    for (const Frame& frame : stack_)
      if (frame.marksNode()) active_[frame.node] = true;
  }
  if (alias.target < active_.size() && active_[alias.target])
    return stop("anchor '" + std::string(alias.text) + "' value contains itself");
  stepAliasDepth(+1);
  return visit();
}

// Made in place: a frame built apart and copied in would be read back whole
// right after being written field by field, which stalls the copy.
Decoder::Frame& Decoder::push(Frame::Kind kind, const NodeView& node, const Type* type, void* dest) {
  if (!active_.empty() && node.index != NodeView::unkept) {
    if (node.index >= active_.size()) active_.resize(tree_.size());
    active_[node.index] = true;
  }
  Frame& frame = stack_.emplace_back();
  frame.kind = kind;
  frame.node = node.index;
  frame.type = type;
  frame.dest = dest;
  return frame;
}

void Decoder::pushSkip() { stack_.emplace_back().kind = Frame::Kind::skip; }

void Decoder::pop() {
  const Frame& frame = stack_.back();
  if (frame.kind == Frame::Kind::aliasEnd) stepAliasDepth(-1);
  if (!active_.empty() && frame.marksNode()) active_[frame.node] = false;
  stack_.pop_back();
}

void Decoder::replay(std::uint32_t index) {
  replays_.push_back({index, tree_.skip(index), ends_.size()});
  unsettled_ = true;
}

void Decoder::settle() {
  while (!stopped_) {
    if (!stack_.empty() && stack_.back().kind == Frame::Kind::merge &&
        stack_.back().replays == replays_.size()) {
      stepMerge(stack_.back());
      continue;
    }
    if (replays_.empty()) {
      unsettled_ = false;
      return;
    }
    stepReplay();
  }
}

void Decoder::stepReplay() {
  Replay& replay = replays_.back();
  if (ends_.size() > replay.endsBase && ends_.back() == replay.cursor) {
    ends_.pop_back();
    if (!passedOverEnd()) endNode();
    return;
  }
  if (replay.cursor == replay.limit) {
    replays_.pop_back();
    // The frame on top is the one the replay began under: an alias's own, or a merge's.
    if (stack_.back().kind == Frame::Kind::aliasEnd) pop();
    return;
  }
  const std::uint32_t index = replay.cursor++;
  const NodeView view = kept(index);
  if (view.isCollection()) ends_.push_back(tree_.node(index).end);
  if (!passedOver(view)) take(view);
}

NodeView Decoder::kept(std::uint32_t index) const {
  const Node& node = tree_.node(index);
  return {.kind = node.kind, .plain = node.plain, .tagged = node.tagged(), .line = node.line,
          .index = index, .target = node.target, .text = {node.data, node.size}, .tag = tree_.tag(index)};
}

std::string& Decoder::newError(std::uint32_t line) {
  if (errors_.empty()) errors_ = "yaml: unmarshal errors:";
  return errors_.append("\n  line ").append(std::to_string(line));
}

[[gnu::noinline]] void Decoder::typeError(const NodeView& node, std::string_view tag, const Type& type) {
  std::string& text = newError(node.line).append(": cannot unmarshal ").append(tag);
  if (node.kind == NodeKind::Scalar) {
    // A long value is cut to its first seven bytes.
    const bool cut = node.text.size() > 10;
    text.append(" `").append(cut ? node.text.substr(0, 7) : node.text).append(cut ? "...`" : "`");
  }
  text.append(" into ").append(type.name);
}

[[gnu::noinline]] void Decoder::fieldError(const NodeView& key, std::string_view name, std::string_view problem,
                                           const Type& type) {
  newError(key.line).append(": field ").append(name).append(problem).append(type.name);
}

}  // namespace yaml
