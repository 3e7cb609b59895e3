// The parser's states, one function each, and the %YAML and %TAG directives.
#include "yaml/parser.h"

namespace yaml {
namespace {

// Events are written field by field where they are kept: one made apart and
// copied in would be read back whole before its fields were written out,
// which stalls the copy, and most events are handed out right away.
void simpleEvent(Event& event, EventType type, const Mark& start, const Mark& end) {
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

void plainScalar(Event& event, const Mark& start, const Mark& end, std::string_view value) {
  simpleEvent(event, EventType::Scalar, start, end);
  event.value = value;
}

constexpr std::string_view standardPrefix = "tag:yaml.org,2002:";

constexpr std::uint32_t bit(TokenType type) { return std::uint32_t{1} << static_cast<unsigned>(type); }

}  // namespace

bool Parser::fail(std::string_view text, const Mark& mark) { return fail(text, mark, Mark{}); }

bool Parser::fail(std::string_view text, const Mark& mark, const Mark& context) {
  problem_ = {ProblemClass::Structure, std::string(text), mark, context};
  failed_ = true;
  return false;
}

Parser::State Parser::popState() {
  const State state = states_.back();
  states_.pop_back();
  return state;
}

const Event* Parser::next() {
  if (failed_) return nullptr;
  if (readyFrom_ != readyTo_) return &ready_[readyFrom_++];
  return step(event_) ? &event_ : nullptr;
}

bool Parser::step(Event& event) {
  switch (state_) {
    case State::StreamStart:
      return streamStart(event);
    case State::ImplicitDocumentStart:
      return documentStart(event, true);
    case State::DocumentStart:
      return documentStart(event, false);
    case State::DocumentContent:
      return documentContent(event);
    case State::DocumentEnd:
      return documentEnd(event);
    case State::BlockNode:
      return node(event, true, false);
    case State::BlockNodeOrIndentlessSequence:
      return node(event, true, true);
    case State::FlowNode:
      return node(event, false, false);
    case State::BlockSequenceFirstEntry:
      return blockSequenceEntry(event, true);
    case State::BlockSequenceEntry:
      return blockSequenceEntry(event, false);
    case State::IndentlessSequenceEntry:
      return indentlessSequenceEntry(event);
    case State::BlockMappingFirstKey:
      return blockMappingKey(event, true);
    case State::BlockMappingKey:
      return blockMappingKey(event, false);
    case State::BlockMappingValue:
      return blockMappingValue(event);
    case State::FlowSequenceFirstEntry:
      return flowSequenceEntry(event, true);
    case State::FlowSequenceEntry:
      return flowSequenceEntry(event, false);
    case State::FlowSequenceEntryMappingKey:
      return flowSequenceEntryMappingKey(event);
    case State::FlowSequenceEntryMappingValue:
      return flowSequenceEntryMappingValue(event);
    case State::FlowSequenceEntryMappingEnd:
      return flowSequenceEntryMappingEnd(event);
    case State::FlowMappingFirstKey:
      return flowMappingKey(event, true);
    case State::FlowMappingKey:
      return flowMappingKey(event, false);
    case State::FlowMappingValue:
      return flowMappingValue(event, false);
    case State::FlowMappingEmptyValue:
      return flowMappingValue(event, true);
    case State::End:
      break;
  }
  return false;
}

bool Parser::streamStart(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type != TokenType::StreamStart) return fail("did not find expected <stream-start>", token->start);
  simpleEvent(event, EventType::StreamStart, token->start, token->end);
  state_ = State::ImplicitDocumentStart;
  skip();
  return true;
}

bool Parser::documentStart(Event& event, bool implicit) {
  const Token* token = peek();
  if (!token) return false;
  if (!implicit) {
    while (token->type == TokenType::DocumentEnd) {
      skip();
      if (!(token = peek())) return false;
    }
  }
  const TokenType type = token->type;
  if (implicit && type != TokenType::VersionDirective && type != TokenType::TagDirective &&
      type != TokenType::DocumentStart && type != TokenType::StreamEnd) {
    if (!processDirectives()) return false;
    states_.push_back(State::DocumentEnd);
    state_ = State::BlockNode;
    simpleEvent(event, EventType::DocumentStart, token->start, token->start);
    return true;
  }
  if (type != TokenType::StreamEnd) {
    const Mark start = token->start;
    if (!processDirectives()) return false;
    if (!(token = peek())) return false;
    if (token->type != TokenType::DocumentStart)
      return fail("did not find expected <document start>", token->start);
    states_.push_back(State::DocumentEnd);
    state_ = State::DocumentContent;
    simpleEvent(event, EventType::DocumentStart, start, token->end);
    skip();
    return true;
  }
  state_ = State::End;
  simpleEvent(event, EventType::StreamEnd, token->start, token->end);
  skip();
  return true;
}

bool Parser::documentContent(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  switch (token->type) {
    case TokenType::VersionDirective:
    case TokenType::TagDirective:
    case TokenType::DocumentStart:
    case TokenType::DocumentEnd:
    case TokenType::StreamEnd:
      state_ = popState();
      return emptyScalar(event, token->start);
    default:
      return node(event, true, false);
  }
}

bool Parser::documentEnd(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  Mark start = token->start, end = token->start;
  if (token->type == TokenType::DocumentEnd) {
    end = token->end;
    skip();
  }
  tagDirectives_.clear();
  state_ = State::DocumentStart;
  simpleEvent(event, EventType::DocumentEnd, start, end);
  return true;
}

bool Parser::processDirectives() {
  bool version = false;
  for (const Token* token = peek();; token = peek()) {
    if (!token) return false;
    if (token->type == TokenType::VersionDirective) {
      if (version) return fail("found duplicate %YAML directive", token->start);
      if (token->major != 1 || token->minor != 1) return fail("found incompatible YAML document", token->start);
      version = true;
    } else if (token->type == TokenType::TagDirective) {
      if (!tagDirectives_.try_emplace(token->value, token->suffix).second)
        return fail("found duplicate %TAG directive", token->start);
    } else {
      break;
    }
    skip();
  }
  // The standard handles, unless the document gave them prefixes of its own.
  tagDirectives_.try_emplace("!", "!");
  tagDirectives_.try_emplace("!!", standardPrefix);
  return true;
}

bool Parser::node(Event& event, bool block, bool indentlessSequence) {
  const Token* token = peek();
  if (!token) return false;
  // Most nodes are scalars with neither anchor nor tag.
  if (token->type == TokenType::Scalar) {
    simpleEvent(event, EventType::Scalar, token->start, token->end);
    event.value = token->value;
    event.style = token->style;
    state_ = popState();
    skip();
    return true;
  }
  if (token->type == TokenType::Alias) {
    state_ = popState();
    simpleEvent(event, EventType::Alias, token->start, token->end);
    event.anchor = token->value;
    skip();
    return true;
  }
  Mark start = token->start, end = token->start, tagMark;
  std::string_view anchor, handle, suffix;
  bool tagged = false;
  if (token->type == TokenType::Anchor) {
    anchor = token->value;
    start = token->start;
    end = token->end;
    skip();
    if (!(token = peek())) return false;
    if (token->type == TokenType::Tag) {
      tagged = true;
      handle = token->value;
      suffix = token->suffix;
      tagMark = token->start;
      end = token->end;
      skip();
      if (!(token = peek())) return false;
    }
  } else if (token->type == TokenType::Tag) {
    tagged = true;
    handle = token->value;
    suffix = token->suffix;
    start = tagMark = token->start;
    end = token->end;
    skip();
    if (!(token = peek())) return false;
    if (token->type == TokenType::Anchor) {
      anchor = token->value;
      end = token->end;
      skip();
      if (!(token = peek())) return false;
    }
  }
  std::string_view prefix;
  if (tagged && !handle.empty()) {
    const auto directive = tagDirectives_.find(handle);
    const bool found = directive != tagDirectives_.end();
    if (found) prefix = directive->second;
    if (!found || (prefix.empty() && suffix.empty()))
      return fail("found undefined tag handle", tagMark, start);
  }
  simpleEvent(event, EventType::Scalar, start, start);
  event.anchor = anchor;
  event.tagged = tagged;
  event.tagPrefix = prefix;
  event.tagSuffix = suffix;
  if (indentlessSequence && token->type == TokenType::BlockEntry) {
    event.type = EventType::SequenceStart;
    event.end = token->end;
    state_ = State::IndentlessSequenceEntry;
    return true;
  }
  switch (token->type) {
    case TokenType::Scalar:
      event.type = EventType::Scalar;
      event.end = token->end;
      event.value = token->value;
      event.style = token->style;
      state_ = popState();
      skip();
      return true;
    case TokenType::FlowSequenceStart:
      event.type = EventType::SequenceStart;
      event.flow = true;
      event.end = token->end;
      state_ = State::FlowSequenceFirstEntry;
      return true;
    case TokenType::FlowMappingStart:
      event.type = EventType::MappingStart;
      event.flow = true;
      event.end = token->end;
      state_ = State::FlowMappingFirstKey;
      return true;
    case TokenType::BlockSequenceStart:
      if (!block) break;
      event.type = EventType::SequenceStart;
      event.end = token->end;
      state_ = State::BlockSequenceFirstEntry;
      return true;
    case TokenType::BlockMappingStart:
      if (!block) break;
      event.type = EventType::MappingStart;
      event.end = token->end;
      state_ = State::BlockMappingFirstKey;
      return true;
    default:
      break;
  }
  if (!anchor.empty() || tagged) {
    // An anchor or a tag on nothing: an empty scalar.
    event.type = EventType::Scalar;
    event.end = end;
    state_ = popState();
    return true;
  }
  return fail("did not find expected node content", token->start, start);
}

// Past a block indicator ("-", "?", ":") at the head: the node after it, or an
// empty scalar at the indicator's end when the next token cannot start one.
// `next` is the state once that node is done.
bool Parser::afterIndicator(Event& event, State next, bool indentlessSequence, std::uint32_t stops) {
  const Mark mark = peek()->end;
  skip();
  const Token* token = peek();
  if (!token) return false;
  if (!(stops & bit(token->type))) {
    states_.push_back(next);
    return node(event, true, indentlessSequence);
  }
  state_ = next;
  return emptyScalar(event, mark);
}

bool Parser::emptyScalar(Event& event, const Mark& mark) {
  simpleEvent(event, EventType::Scalar, mark, mark);
  return true;
}

bool Parser::blockSequenceEntry(Event& event, bool first) {
  const Token* token = peek();
  if (!token) return false;
  if (first) {
    marks_.push_back(token->start);
    skip();
    if (!(token = peek())) return false;
  }
  if (token->type == TokenType::BlockEntry) {
    // An item "- key: value": its mapping opens, with that first entry.
    PlainEntry& entry = line_;
    if (wholeLines_ && scanner_.scanSimpleItem(entry)) {
      states_.push_back(State::BlockSequenceEntry);
      marks_.push_back(entry.keyStart);
      state_ = State::BlockMappingKey;
      itemEvents(event, 0, entry);
      return true;
    }
    return afterIndicator(event, State::BlockSequenceEntry, false,
                          bit(TokenType::BlockEntry) | bit(TokenType::BlockEnd));
  }
  if (token->type == TokenType::BlockEnd) return endCollection(event, EventType::SequenceEnd, *token);
  const Mark context = marks_.back();
  return fail("did not find expected '-' indicator", token->start, context);
}

bool Parser::indentlessSequenceEntry(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::BlockEntry)
    return afterIndicator(event, State::IndentlessSequenceEntry, false,
                          bit(TokenType::BlockEntry) | bit(TokenType::Key) | bit(TokenType::Value) |
                              bit(TokenType::BlockEnd));
  state_ = popState();
  simpleEvent(event, EventType::SequenceEnd, token->start, token->start);
  return true;
}

void Parser::plainEntry(Event& key, Event& value, const PlainEntry& entry) {
  plainScalar(key, entry.keyStart, entry.at(entry.keyEnd), entry.key());
  plainScalar(value, entry.at(entry.valueStart), entry.at(entry.valueEnd), entry.value());
}

void Parser::itemEvents(Event& start, std::uint8_t at, const PlainEntry& entry) {
  simpleEvent(start, EventType::MappingStart, entry.keyStart, entry.keyStart);
  plainEntry(ready_[at], ready_[at + 1], entry);
  due(static_cast<std::uint8_t>(at + 2));
}

bool Parser::blockMappingKey(Event& event, bool first) {
  // Most lines of a configuration are "key: value": both scalars at once,
  // the value handed out on the next call. The mapping's state is as before.
  if (!first && wholeLines_) {
    PlainEntry& entry = line_;
    if (scanner_.scanSimpleEntry(entry)) {
      plainEntry(event, ready_[0], entry);
      due(1);
      return true;
    }
    // The mapping ends where the next item of its sequence begins.
    if (takeNextItem(entry)) {
      simpleEvent(event, EventType::MappingEnd, entry.mappingEnd, entry.mappingEnd);
      itemEvents(ready_[0], 1, entry);
      return true;
    }
  }
  const Token* token = peek();
  if (!token) return false;
  if (first) {
    marks_.push_back(token->start);
    skip();
    if (!(token = peek())) return false;
  }
  if (token->type == TokenType::Key)
    return afterIndicator(event, State::BlockMappingValue, true,
                          bit(TokenType::Key) | bit(TokenType::Value) | bit(TokenType::BlockEnd));
  if (token->type == TokenType::BlockEnd) return endCollection(event, EventType::MappingEnd, *token);
  const Mark context = marks_.back();
  return fail("did not find expected key", token->start, context);
}

bool Parser::blockMappingValue(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::Value)
    return afterIndicator(event, State::BlockMappingKey, true,
                          bit(TokenType::Key) | bit(TokenType::Value) | bit(TokenType::BlockEnd));
  state_ = State::BlockMappingKey;
  return emptyScalar(event, token->start);
}

// Moves to the next entry of a flow collection: past its opening bracket, or
// past the "," after the entry before. `token` is then the entry's first.
bool Parser::flowEntry(bool first, TokenType end, std::string_view problem, const Token*& token) {
  if (!(token = peek())) return false;
  if (first) {
    marks_.push_back(token->start);
    skip();
    return (token = peek()) != nullptr;
  }
  if (token->type == end) return true;
  if (token->type != TokenType::FlowEntry) {
    const Mark context = marks_.back();
    return fail(problem, token->start, context);
  }
  skip();
  return (token = peek()) != nullptr;
}

bool Parser::endCollection(Event& event, EventType type, const Token& token) {
  state_ = popState();
  marks_.pop_back();
  simpleEvent(event, type, token.start, token.end);
  skip();
  return true;
}

bool Parser::flowSequenceEntry(Event& event, bool first) {
  const Token* token = nullptr;
  if (!flowEntry(first, TokenType::FlowSequenceEnd, "did not find expected ',' or ']'", token))
    return false;
  if (token->type == TokenType::Key) {
    state_ = State::FlowSequenceEntryMappingKey;
    simpleEvent(event, EventType::MappingStart, token->start, token->end);
    event.flow = true;
    skip();
    return true;
  }
  if (token->type != TokenType::FlowSequenceEnd) {
    states_.push_back(State::FlowSequenceEntry);
    return node(event, false, false);
  }
  return endCollection(event, EventType::SequenceEnd, *token);
}

bool Parser::flowSequenceEntryMappingKey(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  const TokenType type = token->type;
  if (type != TokenType::Value && type != TokenType::FlowEntry && type != TokenType::FlowSequenceEnd) {
    states_.push_back(State::FlowSequenceEntryMappingValue);
    return node(event, false, false);
  }
  const Mark mark = token->end;
  skip();
  state_ = State::FlowSequenceEntryMappingValue;
  return emptyScalar(event, mark);
}

bool Parser::flowSequenceEntryMappingValue(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  if (token->type == TokenType::Value) {
    skip();
    if (!(token = peek())) return false;
    if (token->type != TokenType::FlowEntry && token->type != TokenType::FlowSequenceEnd) {
      states_.push_back(State::FlowSequenceEntryMappingEnd);
      return node(event, false, false);
    }
  }
  state_ = State::FlowSequenceEntryMappingEnd;
  return emptyScalar(event, token->start);
}

bool Parser::flowSequenceEntryMappingEnd(Event& event) {
  const Token* token = peek();
  if (!token) return false;
  state_ = State::FlowSequenceEntry;
  simpleEvent(event, EventType::MappingEnd, token->start, token->start);
  return true;
}

bool Parser::flowMappingKey(Event& event, bool first) {
  const Token* token = nullptr;
  if (!flowEntry(first, TokenType::FlowMappingEnd, "did not find expected ',' or '}'", token))
    return false;
  if (token->type == TokenType::Key) {
    skip();
    if (!(token = peek())) return false;
    const TokenType type = token->type;
    if (type != TokenType::Value && type != TokenType::FlowEntry && type != TokenType::FlowMappingEnd) {
      states_.push_back(State::FlowMappingValue);
      return node(event, false, false);
    }
    state_ = State::FlowMappingValue;
    return emptyScalar(event, token->start);
  }
  if (token->type != TokenType::FlowMappingEnd) {
    states_.push_back(State::FlowMappingEmptyValue);
    return node(event, false, false);
  }
  return endCollection(event, EventType::MappingEnd, *token);
}

bool Parser::flowMappingValue(Event& event, bool empty) {
  const Token* token = peek();
  if (!token) return false;
  if (empty) {
    state_ = State::FlowMappingKey;
    return emptyScalar(event, token->start);
  }
  if (token->type == TokenType::Value) {
    skip();
    if (!(token = peek())) return false;
    if (token->type != TokenType::FlowEntry && token->type != TokenType::FlowMappingEnd) {
      states_.push_back(State::FlowMappingKey);
      return node(event, false, false);
    }
  }
  state_ = State::FlowMappingKey;
  return emptyScalar(event, token->start);
}

}  // namespace yaml
