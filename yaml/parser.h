// The parser: tokens into events, by YAML 1.1's grammar, each handed to a handler as it is made.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "yaml/event.h"
#include "yaml/scanner.h"

namespace yaml {

// Takes the parser's events in document order, each valid during the call;
// false stops the parse there. A handler may also take a mapping entry's
// two scalars in one call, entry(key, value), as if they came one by one.
template <class H>
concept EventHandler = requires(H& handler, const Event& event) {
  { handler.event(event) } -> std::same_as<bool>;
};

// What the parser's states share and the steps of theirs that make no
// event: the scanner, the states to return to, the %YAML and %TAG
// directives and the problem.
class ParserCore {
 public:
  const Problem& problem() const { return problem_.text.empty() ? scanner_.problem() : problem_; }

 protected:
  enum class State : std::uint8_t {
    StreamStart,
    ImplicitDocumentStart,
    DocumentStart,
    DocumentContent,
    DocumentEnd,
    BlockNode,
    BlockSequenceFirstEntry,
    BlockSequenceEntry,
    IndentlessSequenceEntry,
    BlockMappingFirstKey,
    BlockMappingKey,
    BlockMappingValue,
    FlowSequenceFirstEntry,
    FlowSequenceEntry,
    FlowSequenceEntryMappingKey,
    FlowSequenceEntryMappingValue,
    FlowSequenceEntryMappingEnd,
    FlowMappingFirstKey,
    FlowMappingKey,
    FlowMappingValue,
    FlowMappingEmptyValue,
    End,
  };

  ParserCore(const Input& input, TextStore& store) : scanner_(input, store) {}

  bool processDirectives();
  // The prefix a tag's handle stands for, into `prefix`; fails where the
  // document does not define the handle.
  bool tagPrefix(std::string_view handle, std::string_view suffix, const Mark& tagMark, std::string_view& prefix);
  // Pops the state to return to once the current node is done.
  State popState() {
    const State state = states_.back();
    states_.pop_back();
    return state;
  }
  const Token* peek() { return scanner_.peek(); }
  void skip(std::size_t count = 1) { scanner_.skip(count); }
  // A problem of the parser has no context mark: the construct being read
  // began before the token at `mark`, so on its first line only when the
  // problem is on that line too, where the line rule reads the same.
  bool fail(std::string_view text, const Mark& mark);

  Scanner scanner_;
  State state_ = State::StreamStart;
  std::vector<State> states_;
  // The prefix of each tag handle the document knows. Ordered rather than
  // hashed: a file cannot choose handles that make finding one slow.
  std::map<std::string_view, std::string_view> tagDirectives_;
  Problem problem_;  // the parser's own, once it has failed
  bool stopped_ = false;  // by the handler
  LineEntry line_;  // made once: most lines of a configuration are read into it
  FlowItem flowItem_;  // the same for mappings written "{key: value, ...}" as items or entries
};

template <EventHandler Handler>
class Parser : public ParserCore {
 public:
  Parser(const Input& input, TextStore& store, Handler& handler) : ParserCore(input, store), handler_(handler) {}

  // Parses until the handler stops it or the stream ends, handing each event
  // over as it is made; false once parsing has failed (see problem()).
  bool parse();

 private:
  // Each state makes the next event into `event`, false when it cannot; a
  // state that reads a line at once hands the line's events over itself.
  bool step(Event& event);
  bool streamStart(Event& event);
  bool documentStart(Event& event, bool implicit);
  bool documentContent(Event& event);
  bool documentEnd(Event& event);
  bool node(Event& event, bool block, bool indentlessSequence);
  // The node at the head, with `next` the state once it is done: a scalar at
  // once, any other through node(), with `next` to return to.
  bool nodeThen(Event& event, State next, bool block, bool indentlessSequence);
  // An entry of a block sequence, `entry` its state: the first, any other,
  // or one of an indentless sequence.
  bool sequenceEntry(Event& event, State entry);
  bool blockMappingKey(Event& event, bool first);
  // The events of an item's line "key: value" read in one step: its
  // mapping's start and the line's two scalars.
  bool itemLine(const LineEntry& line);
  // The same for the next item's line, after the mapping of the item before
  // it ends there: in one call where the handler takes the two so.
  bool nextItemLine(const LineEntry& line);
  // The two scalars of an entry read in one step, a line's or a flow
  // mapping's: the key, the value. In line at every caller: the compiler
  // would weigh the handler's calls it holds too heavily and call it.
  [[gnu::always_inline]] inline bool entryScalars(const EntryScalars& entry);
  // The events of the flow mapping in flowItem_, read in one step, and of
  // each one after it that readNext() reads into flowItem_ in one step.
  template <class ReadNext>
  bool flowItems(ReadNext readNext);
  bool blockMappingValue(Event& event);
  bool flowSequenceEntry(Event& event, bool first);
  // Past the "[" when `first`, or else past the "," after an entry, and the
  // entries read whole after it: `token` is then the next entry's first or
  // the "]".
  bool nextFlowSequenceEntry(bool first, const Token*& token);
  bool flowSequenceEntryMappingKey(Event& event);
  bool flowSequenceEntryMappingEnd(Event& event);
  bool flowMappingKey(Event& event, bool first);
  // The value of a flow mapping's entry or of a pair "? key : value" in a
  // flow sequence, which `close` ends, with `next` the state after it; empty
  // for an entry without ":" (`empty`).
  bool flowValue(Event& event, bool empty, TokenType close, State next);
  // The event of the token at the head, from its start to its end, which it
  // passes: `next` is the state after it.
  bool tokenEvent(Event& event, EventType type, const Token& token, State next);
  bool endCollection(Event& event, EventType type, const Token& token) {
    return tokenEvent(event, type, token, popState());
  }
  // The ends of sequences that are entries of sequences, from the one at
  // the head: each handed over at once, as long as they come and the
  // sequence they end in goes on in the state `entry` at hand.
  bool endInnerSequences(State entry);
  // The event of `type` at `mark`, of no width (an empty scalar, an end at
  // the token after it), with `next` the state after it.
  bool eventAt(Event& event, EventType type, const Mark& mark, State next);
  // `stops`: a bit per token type (bit()) that ends the indicator's node.
  bool afterIndicator(Event& event, State next, bool indentlessSequence, std::uint32_t stops);
  // The handler's answer to what it was handed: false once it stops the parse.
  bool handled(bool goesOn) {
    if (!goesOn) stopped_ = true;
    return goesOn;
  }
  bool emit(const Event& event) { return handled(handler_.event(event)); }
  // A mapping entry of two scalars without properties, as a line or a flow
  // mapping read in one step makes them: in one call where the handler
  // takes them so.
  [[gnu::always_inline]] bool emitEntry(const Event& key, const Event& value) {
    if constexpr (requires { handler_.entry(key, value); })
      return handled(handler_.entry(key, value));
    else
      return emit(key) && emit(value);
  }
  // An item's mapping ending and the next item's starting: the same.
  [[gnu::always_inline]] bool emitNextItem(const Event& end, const Event& start) {
    if constexpr (requires { handler_.nextItem(end, start); })
      return handled(handler_.nextItem(end, start));
    else
      return emit(end) && emit(start);
  }

  Handler& handler_;
};

namespace parser_detail {

// Events are written field by field where they are kept: one made apart and
// copied in would be read back whole before its fields were written out,
// which stalls the copy.
inline void simpleEvent(Event& event, EventType type, const Mark& start, const Mark& end) {
  event.type = type;
  event.style = ScalarStyle::Plain;
  event.flow = false;
  event.tagged = false;
  event.start = start;
  event.end = end;
  event.anchor = {};
  event.tagPrefix = {};
  event.tagSuffix = {};
  event.value = {};
}

inline void plainScalar(Event& event, const Mark& start, const Mark& end, std::string_view value) {
  simpleEvent(event, EventType::Scalar, start, end);
  event.value = value;
}

constexpr std::uint32_t bit(TokenType type) { return std::uint32_t{1} << static_cast<unsigned>(type); }
// The tokens that end the node after a block mapping's "?" or ":".
constexpr std::uint32_t mappingStops = bit(TokenType::Key) | bit(TokenType::Value) | bit(TokenType::BlockEnd);
// The tokens that start a document explicitly: a directive or "---".
constexpr std::uint32_t explicitStarts =
    bit(TokenType::VersionDirective) | bit(TokenType::TagDirective) | bit(TokenType::DocumentStart);
// The tokens at which a document's content is empty: those, "..." and the end.
constexpr std::uint32_t contentEnds = explicitStarts | bit(TokenType::DocumentEnd) | bit(TokenType::StreamEnd);

}  // namespace parser_detail

template <EventHandler Handler>
bool Parser<Handler>::parse() {
  Event event;
  while (step(event))
    if (!emit(event)) return true;
  return stopped_ || state_ == State::End;
}

template <EventHandler Handler>
bool Parser<Handler>::step(Event& event) {
  switch (state_) {
    case State::StreamStart: return streamStart(event);
    case State::ImplicitDocumentStart: return documentStart(event, true);
    case State::DocumentStart: return documentStart(event, false);
    case State::DocumentContent: return documentContent(event);
    case State::DocumentEnd: return documentEnd(event);
    case State::BlockNode: return node(event, true, false);
    case State::BlockSequenceFirstEntry: return sequenceEntry(event, State::BlockSequenceFirstEntry);
    case State::BlockSequenceEntry: return sequenceEntry(event, State::BlockSequenceEntry);
    case State::IndentlessSequenceEntry: return sequenceEntry(event, State::IndentlessSequenceEntry);
    case State::BlockMappingFirstKey: return blockMappingKey(event, true);
    case State::BlockMappingKey: return blockMappingKey(event, false);
    case State::BlockMappingValue: return blockMappingValue(event);
    case State::FlowSequenceFirstEntry: return flowSequenceEntry(event, true);
    case State::FlowSequenceEntry: return flowSequenceEntry(event, false);
    case State::FlowSequenceEntryMappingKey: return flowSequenceEntryMappingKey(event);
    case State::FlowSequenceEntryMappingValue:
      return flowValue(event, false, TokenType::FlowSequenceEnd, State::FlowSequenceEntryMappingEnd);
    case State::FlowSequenceEntryMappingEnd: return flowSequenceEntryMappingEnd(event);
    case State::FlowMappingFirstKey: return flowMappingKey(event, true);
    case State::FlowMappingKey: return flowMappingKey(event, false);
    case State::FlowMappingValue: return flowValue(event, false, TokenType::FlowMappingEnd, State::FlowMappingKey);
    case State::FlowMappingEmptyValue: return flowValue(event, true, TokenType::FlowMappingEnd, State::FlowMappingKey);
    case State::End: break;
  }
  return false;
}

template <EventHandler Handler>
bool Parser<Handler>::streamStart(Event& event) {
  const Token* token = peek();
  return token && tokenEvent(event, EventType::StreamStart, *token, State::ImplicitDocumentStart);
}

template <EventHandler Handler>
bool Parser<Handler>::documentStart(Event& event, bool implicit) {
  const Token* token = peek();
  // Past the "..." after the document before, once there was one.
  for (; token && !implicit && token->type == TokenType::DocumentEnd; token = peek()) skip();
  if (!token) return false;
  const TokenType type = token->type;
  if (type == TokenType::StreamEnd) return tokenEvent(event, EventType::StreamEnd, *token, State::End);
  // Only the first document may start without directives and "---".
  const bool bare = implicit && !(parser_detail::explicitStarts & parser_detail::bit(type));
  const Mark start = token->start;
  if (!processDirectives()) return false;
  states_.push_back(State::DocumentEnd);
  if (bare) return eventAt(event, EventType::DocumentStart, start, State::BlockNode);
  if (!(token = peek())) return false;
  if (token->type != TokenType::DocumentStart) return fail("did not find expected <document start>", token->start);
  state_ = State::DocumentContent;
  parser_detail::simpleEvent(event, EventType::DocumentStart, start, token->end);
  skip();
  return true;
}

template <EventHandler Handler>
bool Parser<Handler>::documentContent(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  if (!(parser_detail::contentEnds & parser_detail::bit(token->type))) return node(event, true, false);
  return eventAt(event, EventType::Scalar, token->start, popState());
}

template <EventHandler Handler>
bool Parser<Handler>::documentEnd(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  tagDirectives_.clear();
  if (token->type == TokenType::DocumentEnd)
    return tokenEvent(event, EventType::DocumentEnd, *token, State::DocumentStart);
  // Without "...", the end is empty, at the token after the document.
  return eventAt(event, EventType::DocumentEnd, token->start, State::DocumentStart);
}

template <EventHandler Handler>
bool Parser<Handler>::node(Event& event, bool block, bool indentlessSequence) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::Alias) {
    state_ = popState();
    parser_detail::simpleEvent(event, EventType::Alias, token->start, token->end);
    event.anchor = token->value;
    skip();
    return true;
  }
  const Mark start = token->start;
  Mark end = start, tagMark;
  std::string_view anchor, handle, suffix;
  bool tagged = false;
  // The properties: at most one anchor and one tag, in either order.
  for (;;) {
    if (token->type == TokenType::Anchor && anchor.empty()) {
      anchor = token->value;
    } else if (token->type == TokenType::Tag && !tagged) {
      tagged = true;
      handle = token->value;
      suffix = token->suffix;
      tagMark = token->start;
    } else {
      break;
    }
    end = token->end;
    skip();
    if (!(token = peek())) return false;
  }
  parser_detail::simpleEvent(event, EventType::Scalar, start, start);
  if (tagged && !handle.empty() && !tagPrefix(handle, suffix, tagMark, event.tagPrefix)) return false;
  event.anchor = anchor;
  event.tagged = tagged;
  event.tagSuffix = suffix;
  // A collection opens at its first token, which its own state reads.
  const auto open = [&](EventType type, bool flow, State first) {
    event.type = type;
    event.flow = flow;
    event.end = token->end;
    state_ = first;
    return true;
  };
  if (indentlessSequence && token->type == TokenType::BlockEntry)
    return open(EventType::SequenceStart, false, State::IndentlessSequenceEntry);
  switch (token->type) {
    case TokenType::Scalar:
      event.end = token->end;
      event.value = token->value;
      event.style = token->style;
      state_ = popState();
      skip();
      return true;
    case TokenType::FlowSequenceStart:
      return open(EventType::SequenceStart, true, State::FlowSequenceFirstEntry);
    case TokenType::FlowMappingStart:
      return open(EventType::MappingStart, true, State::FlowMappingFirstKey);
    case TokenType::BlockSequenceStart:
      if (block) return open(EventType::SequenceStart, false, State::BlockSequenceFirstEntry);
      break;
    case TokenType::BlockMappingStart:
      if (block) return open(EventType::MappingStart, false, State::BlockMappingFirstKey);
      break;
    default:
      break;
  }
  // An anchor or a tag on nothing: an empty scalar.
  if (anchor.empty() && !tagged) return fail("did not find expected node content", token->start);
  event.end = end;
  state_ = popState();
  return true;
}

template <EventHandler Handler>
bool Parser<Handler>::nodeThen(Event& event, State next, bool block, bool indentlessSequence) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::Scalar) {
    parser_detail::plainScalar(event, token->start, token->end, token->value);
    event.style = token->style;
    state_ = next;
    skip();
    return true;
  }
  states_.push_back(next);
  return node(event, block, indentlessSequence);
}

// Past a block indicator ("-", "?", ":") at the head: the node after it, or an
// empty scalar at the indicator's end when the next token cannot start one.
// `next` is the state once that node is done.
template <EventHandler Handler>
bool Parser<Handler>::afterIndicator(Event& event, State next, bool indentlessSequence, std::uint32_t stops) {
  const Mark mark = peek()->end;
  skip();
  const Token* token = peek();
  if (!token) return false;
  if (!(stops & parser_detail::bit(token->type))) return nodeThen(event, next, true, indentlessSequence);
  return eventAt(event, EventType::Scalar, mark, next);
}

template <EventHandler Handler>
bool Parser<Handler>::eventAt(Event& event, EventType type, const Mark& mark, State next) {
  state_ = next;
  parser_detail::simpleEvent(event, type, mark, mark);
  return true;
}

template <EventHandler Handler>
bool Parser<Handler>::sequenceEntry(Event& event, State entry) {
  using parser_detail::bit;
  // The first entry is past the sequence's start, still at the head.
  if (entry == State::BlockSequenceFirstEntry) {
    skip();
    entry = State::BlockSequenceEntry;
  }
  const Token* token = peek();
  if (!token) return false;
  for (;;) {
    // Items "- {key: value, ...}" are taken whole as long as they come.
    while (token->type == TokenType::BlockEntry) {
      // Items "- - ...": the sequences they open, one a level, each with its
      // first entry at the head in the block sequence's state.
      for (Mark dash; scanner_.scanNestedEntry(dash);) {
        states_.push_back(entry);
        entry = State::BlockSequenceEntry;
        Event start;
        parser_detail::simpleEvent(start, EventType::SequenceStart, dash, dash);
        if (!emit(start)) return false;
      }
      // An item "- key: value": its mapping opens, with that first entry, and
      // goes on as any block mapping.
      if (scanner_.scanSimpleItem(line_)) {
        states_.push_back(entry);
        state_ = State::BlockMappingKey;
        return itemLine(line_) && blockMappingKey(event, false);
      }
      if (!scanner_.scanFlowItem(flowItem_)) {
        // An indentless sequence is a mapping's value: its entry ends at the mapping's "?" or ":" too.
        const std::uint32_t stops = entry == State::IndentlessSequenceEntry
                                        ? bit(TokenType::BlockEntry) | parser_detail::mappingStops
                                        : bit(TokenType::BlockEntry) | bit(TokenType::BlockEnd);
        return afterIndicator(event, entry, false, stops);
      }
      const auto nextItem = [this] {
        const Token* next = peek();
        return next && next->type == TokenType::BlockEntry && scanner_.scanFlowItem(flowItem_);
      };
      if (!flowItems(nextItem) || !(token = peek())) return false;
    }
    // An indentless sequence ends at the first token that is no "-", which stays.
    if (entry == State::IndentlessSequenceEntry)
      return eventAt(event, EventType::SequenceEnd, token->start, popState());
    if (token->type != TokenType::BlockEnd) return fail("did not find expected '-' indicator", token->start);
    if (states_.back() != State::BlockSequenceEntry) return endCollection(event, EventType::SequenceEnd, *token);
    // This state takes the block ends of a nest as they come.
    if (!endInnerSequences(State::BlockSequenceEntry) || !(token = peek())) return false;
  }
}

template <EventHandler Handler>
bool Parser<Handler>::entryScalars(const EntryScalars& entry) {
  Event key, value;
  parser_detail::plainScalar(key, entry.key, entry.keyEnd, entry.keyText);
  key.style = entry.keyStyle;
  parser_detail::plainScalar(value, entry.value, entry.valueEnd, entry.valueText);
  value.style = entry.valueStyle;
  return emitEntry(key, value);
}

namespace parser_detail {
inline void flowMappingStart(Event& event, const FlowItem& item) {
  simpleEvent(event, EventType::MappingStart, item.open, pastAscii(item.open));
  event.flow = true;
}
}  // namespace parser_detail

template <EventHandler Handler>
template <class ReadNext>
bool Parser<Handler>::flowItems(ReadNext readNext) {
  Event event;
  parser_detail::flowMappingStart(event, flowItem_);
  if (!emit(event)) return false;
  for (;;) {
    for (const EntryScalars& entry : flowItem_.entries)
      if (!entryScalars(entry)) return false;
    parser_detail::simpleEvent(event, EventType::MappingEnd, flowItem_.close, pastAscii(flowItem_.close));
    // Where the handler takes an item's end with the next one's start, the
    // next mapping is read before this one's end is handed over.
    if constexpr (requires { handler_.nextItem(event, event); }) {
      if (readNext()) {
        Event start;
        parser_detail::flowMappingStart(start, flowItem_);
        if (!emitNextItem(event, start)) return false;
        continue;
      }
    }
    return emit(event);
  }
}

template <EventHandler Handler>
bool Parser<Handler>::itemLine(const LineEntry& line) {
  Event event;
  parser_detail::simpleEvent(event, EventType::MappingStart, line.key, line.key);
  return emit(event) && entryScalars(line.scalars());
}

template <EventHandler Handler>
bool Parser<Handler>::nextItemLine(const LineEntry& line) {
  Event end, start;
  parser_detail::simpleEvent(end, EventType::MappingEnd, line.mappingEnd, line.mappingEnd);
  parser_detail::simpleEvent(start, EventType::MappingStart, line.key, line.key);
  return emitNextItem(end, start) && entryScalars(line.scalars());
}

template <EventHandler Handler>
bool Parser<Handler>::blockMappingKey(Event& event, bool first) {
  if (first) {
    // The mapping's start, still at the head, before its first key.
    skip();
  } else {
    // Most lines of a configuration are "key: value", read at once as long
    // as they come; the mapping's state is as before.
    for (bool read = scanner_.scanSimpleEntry(line_);; read = scanner_.scanFollowingEntry(line_)) {
      if (read) {
        if (!entryScalars(line_.scalars())) return false;
        continue;
      }
      // The mapping ends where the next item of its sequence begins, which
      // takes its place. The top state is the one the mapping returns to.
      if ((states_.back() != State::BlockSequenceEntry && states_.back() != State::IndentlessSequenceEntry) ||
          !scanner_.scanNextItem(line_))
        break;
      if (!nextItemLine(line_)) return false;
    }
  }
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::Key)
    return afterIndicator(event, State::BlockMappingValue, true, parser_detail::mappingStops);
  if (token->type == TokenType::BlockEnd) return endCollection(event, EventType::MappingEnd, *token);
  return fail("did not find expected key", token->start);
}

template <EventHandler Handler>
bool Parser<Handler>::blockMappingValue(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::Value)
    return afterIndicator(event, State::BlockMappingKey, true, parser_detail::mappingStops);
  return eventAt(event, EventType::Scalar, token->start, State::BlockMappingKey);
}

template <EventHandler Handler>
bool Parser<Handler>::tokenEvent(Event& event, EventType type, const Token& token, State next) {
  state_ = next;
  parser_detail::simpleEvent(event, type, token.start, token.end);
  skip();
  return true;
}

template <EventHandler Handler>
bool Parser<Handler>::endInnerSequences(State entry) {
  const std::span<const Token> run = scanner_.settledRun();
  std::size_t ended = 0;
  for (const Token& close : run) {
    if (states_.back() != entry) break;
    states_.pop_back();
    Event end;
    parser_detail::simpleEvent(end, EventType::SequenceEnd, close.start, close.end);
    if (!emit(end)) return false;
    ++ended;
  }
  skip(ended);
  return true;
}

template <EventHandler Handler>
bool Parser<Handler>::flowSequenceEntry(Event& event, bool first) {
  const Token* token = nullptr;
  if (!nextFlowSequenceEntry(first, token)) return false;
  // Sequences that open or end as entries of sequences are taken here as
  // they come, each in this same state: a nest of them is one step a bracket.
  for (;;) {
    if (token->type == TokenType::Key) {
      tokenEvent(event, EventType::MappingStart, *token, State::FlowSequenceEntryMappingKey);
      event.flow = true;
      return true;
    }
    if (token->type == TokenType::FlowSequenceStart) {
      const std::span<const Token> run = scanner_.settledRun();
      for (const Token& open : run) {
        states_.push_back(State::FlowSequenceEntry);
        Event start;
        parser_detail::simpleEvent(start, EventType::SequenceStart, open.start, open.end);
        start.flow = true;
        if (!emit(start)) return false;
      }
      skip(run.size());
      if (!(token = peek())) return false;
      continue;
    }
    if (token->type != TokenType::FlowSequenceEnd) return nodeThen(event, State::FlowSequenceEntry, false, false);
    if (states_.back() != State::FlowSequenceEntry) return endCollection(event, EventType::SequenceEnd, *token);
    if (!endInnerSequences(State::FlowSequenceEntry) || !nextFlowSequenceEntry(false, token)) return false;
  }
}

template <EventHandler Handler>
bool Parser<Handler>::nextFlowSequenceEntry(bool first, const Token*& token) {
  for (;;) {
    if (!(token = peek())) return false;
    if (!first) {
      if (token->type == TokenType::FlowSequenceEnd) return true;
      if (token->type != TokenType::FlowEntry) return fail("did not find expected ',' or ']'", token->start);
    }
    skip();
    // Entries "{key: value, ...}" on their line are taken whole as long as they come.
    if (!scanner_.scanFlowEntry(flowItem_)) return (token = peek()) != nullptr;
    // The next entry's "," is passed where it comes; if no mapping follows
    // it to read whole, this goes on as after the scan above.
    bool passedComma = false;
    const auto nextEntry = [this, &passedComma] {
      const Token* next = peek();
      if (!next || next->type != TokenType::FlowEntry) return false;
      skip();
      passedComma = true;
      if (!scanner_.scanFlowEntry(flowItem_)) return false;
      passedComma = false;
      return true;
    };
    if (!flowItems(nextEntry)) return false;
    if (passedComma) return (token = peek()) != nullptr;
    first = false;
  }
}

template <EventHandler Handler>
bool Parser<Handler>::flowSequenceEntryMappingKey(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  const TokenType type = token->type;
  if (type != TokenType::Value && type != TokenType::FlowEntry && type != TokenType::FlowSequenceEnd)
    return nodeThen(event, State::FlowSequenceEntryMappingValue, false, false);
  const Mark mark = token->end;
  skip();
  return eventAt(event, EventType::Scalar, mark, State::FlowSequenceEntryMappingValue);
}

template <EventHandler Handler>
bool Parser<Handler>::flowSequenceEntryMappingEnd(Event& event) {
  const Token* token = peek();
  return token && eventAt(event, EventType::MappingEnd, token->start, State::FlowSequenceEntry);
}

template <EventHandler Handler>
bool Parser<Handler>::flowMappingKey(Event& event, bool first) {
  const Token* token = peek();
  if (!token) return false;
  // Past the "{", or past the "," after the entry before.
  if (first || token->type == TokenType::FlowEntry) {
    skip();
    if (!(token = peek())) return false;
  } else if (token->type != TokenType::FlowMappingEnd) {
    return fail("did not find expected ',' or '}'", token->start);
  }
  if (token->type == TokenType::Key) {
    skip();
    if (!(token = peek())) return false;
    const TokenType type = token->type;
    if (type != TokenType::Value && type != TokenType::FlowEntry && type != TokenType::FlowMappingEnd)
      return nodeThen(event, State::FlowMappingValue, false, false);
    return eventAt(event, EventType::Scalar, token->start, State::FlowMappingValue);
  }
  if (token->type != TokenType::FlowMappingEnd) return nodeThen(event, State::FlowMappingEmptyValue, false, false);
  return endCollection(event, EventType::MappingEnd, *token);
}

template <EventHandler Handler>
bool Parser<Handler>::flowValue(Event& event, bool empty, TokenType close, State next) {
  const Token* token = peek();
  if (!token) return false;
  if (!empty && token->type == TokenType::Value) {
    skip();
    if (!(token = peek())) return false;
    if (token->type != TokenType::FlowEntry && token->type != close) return nodeThen(event, next, false, false);
  }
  return eventAt(event, EventType::Scalar, token->start, next);
}

}  // namespace yaml
