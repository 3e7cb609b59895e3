// The scanner's core: the token queue, simple keys, indentation and the choice of the next token.
#include "yaml/scanner.h"

#include <algorithm>

#include "yaml/chars.h"

namespace yaml {

std::string Problem::message() const {
  return syntaxErrorMessage(kind, mark.line, contextMark.line, text);
}

Scanner::Scanner(const Input& input, TextStore& store)
    : text_(input.text.data()), size_(input.text.size()), input_(input), store_(store) {
  // Windows matter only for an encoding problem or the byte-order-mark rule;
  // otherwise no request ever needs a look.
  horizon_ = input.problem != nullptr || input.innerByteOrderMark ? 0 : UINT64_MAX;
}

// The reader decodes a window whenever the scanner asks for more characters
// than it holds, and refills its buffer from the current character on.
bool Scanner::reach(std::size_t count) {
  const std::vector<std::size_t>& windows = input_.windows;
  // The horizon is where the windows crossed so far end.
  auto enough = [&] {
    std::uint64_t at = mark_.offset;
    std::size_t have = 0;
    while (have < count && at < horizon_) {
      at += chars::width(static_cast<unsigned char>(text_[at]));
      ++have;
    }
    return have >= count;
  };
  if (enough()) return true;
  byteOrderMarkFirst_ = at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF;
  while (!enough()) {
    if (window_ > windows.size()) return true;  // past the end: NULs
    if (window_ == windows.size() && input_.problem) {
      problem_ = {ProblemClass::Encoding, input_.problem, mark_, {}};
      return false;
    }
    horizon_ = window_ < windows.size() ? windows[window_] : size_;
    ++window_;
  }
  return true;
}

void Scanner::advance() {
  if (mark_.offset < size_) mark_.offset += chars::width(at(0));
  ++mark_.index;
  ++mark_.column;
}

void Scanner::advanceLine() {
  if (check('\r') && check('\n', 1)) {
    mark_.offset += 2;
    mark_.index += 2;
  } else if (isBreak()) {
    mark_.offset += chars::width(at(0));
    ++mark_.index;
  } else {
    return;
  }
  mark_.column = 0;
  ++mark_.line;
}

void Scanner::copy(std::string& out) {
  const std::size_t width = mark_.offset < size_ ? chars::width(at(0)) : 0;
  out.append(text_ + mark_.offset, width);
  advance();
}

void Scanner::copyLine(std::string& out) {
  if (!isBreak()) return;
  // A line or paragraph separator is kept as it is; CR, LF, CR LF and NEL become a line feed.
  if (check('\xE2'))
    out.append(text_ + mark_.offset, 3);
  else
    out += '\n';
  advanceLine();
}

bool Scanner::fail(std::string text, const Mark& context) {
  problem_ = {ProblemClass::Token, std::move(text), mark_, context};
  return false;
}

bool Scanner::failRequiredKey(const SimpleKey& key) { return fail("could not find expected ':'", key.mark); }

bool Scanner::failDepth() { return fail("exceeded max depth of " + std::to_string(maxDepth), simpleKeys_.back().mark); }

const Token* Scanner::fetchHead() {
  if (failed_) return nullptr;
  if (!fetchMore()) {
    failed_ = true;
    return nullptr;
  }
  return &tokens_[head_];
}

void Scanner::dropHandedOut() {
  tokens_.erase(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(head_ - keptTokens));
  head_ = keptTokens;
}

Token* Scanner::insert(std::uint64_t number, std::size_t count) {
  const auto position = static_cast<std::size_t>(std::max<std::int64_t>(
      static_cast<std::int64_t>(head_) + static_cast<std::int64_t>(number) - static_cast<std::int64_t>(parsed_), 0));
  // The key is nearly always the last token queued: what follows it moves
  // over by hand, a token or two, with none of a vector insert's generality.
  const std::size_t size = tokens_.size();
  tokens_.resize(size + count);
  Token* tokens = tokens_.data();
  for (std::size_t k = size; k-- > position;) tokens[k + count] = tokens[k];
  return tokens + position;
}

// Tokens are fetched until the head of the queue can no longer turn out to
// be a simple key, which would put a KEY token before it.
bool Scanner::fetchMore() {
  for (;;) {
    bool needMore = head_ == tokens_.size();
    // Mostly the last key is the head's or older, and none is sought.
    if (!needMore && simpleKeys_.back().tokenNumber >= parsed_) {
      if (SimpleKey* key = keyOf(head_)) {
        // A fetch whose problem waits has moved the scan on: the key stands
        // as it did before that fetch, which then fails at once.
        bool valid = problemAfterRelease_;
        if (!valid && !simpleKeyValid(*key, valid)) return false;
        needMore = valid;
      }
    }
    if (!needMore) break;
    if (!fetchNext()) return false;
  }
  tokenAvailable_ = true;
  return true;
}

std::span<const Token> Scanner::settledRun() {
  const TokenType type = tokens_[head_].type;
  std::size_t end = head_ + 1;
  while (end < tokens_.size() && tokens_[end].type == type && settled(end)) ++end;
  return {tokens_.data() + head_, end - head_};
}

std::size_t Scanner::bracketRun(char bracket, std::size_t most) const {
  // Their own fetches would skip nothing, look at no window and release no
  // key, and they cannot fail: a "[" deepens a flow level short of the
  // limit, a "]" ends one, and neither removes a key that is required. Made
  // before the head asks for them, they only move the scan on over
  // brackets, where no ':' can turn up: a key goes stale as it would have,
  // only sooner.
  if (!quiet() || releasePending_) return 0;
  const std::uint64_t start = mark_.offset;
  const std::uint64_t end = std::min<std::uint64_t>(size_, start + most);
  std::uint64_t at = start;
  while (at < end && text_[at] == bracket) ++at;
  return static_cast<std::size_t>(at - start);
}

// A simple key must end on its own line, within 1024 characters.
bool Scanner::simpleKeyValid(SimpleKey& key, bool& valid) {
  valid = key.possible && inReach(key);
  if (key.possible && !valid) {
    if (key.required) return failRequiredKey(key);
    key.possible = false;
  }
  return true;
}

bool Scanner::fetchNext() {
  if (problemAfterRelease_) return false;
  const bool pending = releasePending_.has_value();
  const std::size_t queued = tokens_.size();
  const bool ok = fetchToken();
  if (pending && releasePending_) {
    // Only the collection's own key is let go; a token that replaced it at
    // this level starts a key of its own.
    SimpleKey& key = simpleKeys_.back();
    const bool own = key.tokenNumber == *releasePending_;
    if (own) key.holding = false;
    releasePending_.reset();
    // The collection goes out as if let go at once, and the problem of the
    // token after it waits until that token is asked for.
    if (!ok && own && !key.required) {
      tokens_.resize(queued);
      problemAfterRelease_ = true;
      return true;
    }
  }
  return ok;
}

bool Scanner::fetchToken() {
  if (!need(1)) return false;
  if (simpleKeys_.empty()) return fetchStreamStart();  // which makes the block level's key
  if (!skipToNextToken()) return false;
  unrollIndent(static_cast<std::int64_t>(mark_.column));
  if (!need(4)) return false;
  const unsigned char c = at(0);
  if (c == 0) return fetchStreamEnd();
  if (mark_.column == 0 && c == '%') return fetchDirective();
  if (atDocumentIndicator())
    return fetchDocumentIndicator(c == '-' ? TokenType::DocumentStart : TokenType::DocumentEnd);
  // Most tokens are plain scalars that start with an ordinary byte.
  if (!(chars::classOf(c) & chars::plainStartStops)) return fetchPlainScalar();
  switch (c) {
    case '[':
    case '{':
      return fetchFlowCollectionStart(c == '[' ? TokenType::FlowSequenceStart : TokenType::FlowMappingStart);
    case ']':
    case '}':
      return fetchFlowCollectionEnd(c == ']' ? TokenType::FlowSequenceEnd : TokenType::FlowMappingEnd);
    case ',':
      return fetchFlowEntry();
    default:
      break;
  }
  if (c == '-' && isBlankZ(1)) return fetchBlockEntry();
  if (c == '?' && (flowLevel_ > 0 || isBlankZ(1))) return fetchKey();
  if (c == ':' && (flowLevel_ > 0 || isBlankZ(1))) return fetchValue();
  switch (c) {
    case '*':
    case '&': {
      const TokenType type = c == '*' ? TokenType::Alias : TokenType::Anchor;
      return fetchContent(true, [&](Token& token) { return scanAnchor(type, token); });
    }
    case '!':
      return fetchContent(true, [&](Token& token) { return scanTag(token); });
    case '|':
    case '>':
      if (flowLevel_ == 0) return fetchContent(false, [&](Token& token) { return scanBlockScalar(c == '|', token); });
      break;
    case '\'':
    case '"':
      return fetchContent(true, [&](Token& token) { return scanFlowScalar(c == '\'', token); });
    default:
      break;
  }
  if (startsPlain(0, flowLevel_ > 0)) return fetchPlainScalar();
  return fail("found character that cannot start any token", mark_);
}

bool Scanner::startsPlain(std::size_t ahead, bool flow) const {
  const unsigned char c = at(ahead);
  const std::uint8_t kind = chars::classOf(c);
  if (!(kind & chars::plainStartStops)) return true;
  const bool indicator = (kind & chars::indicator) || isBlankZ(ahead);
  return !indicator || ((c == '-' || (!flow && (c == '?' || c == ':'))) && !isBlankZ(ahead + 1));
}

// The rest of a line after a directive or a block scalar's header: blanks, a
// comment, the line break.
bool Scanner::skipLineEnd(const Mark& start) {
  if (!need(1) || !skipBlanks(true) || !skipComment()) return false;
  if (!isBreakZ()) return fail("did not find expected comment or line break", start);
  if (isBreak() && !need(2)) return false;
  advanceLine();  // none at the end
  return true;
}

bool Scanner::skipCommentText() {
  while (!isBreakZ()) {
    if (quiet() && takeRun(chars::commentStops) != 0) continue;
    advance();
    if (!need(1)) return false;
  }
  return true;
}

bool Scanner::skipToNextToken() {
  for (;;) {
    if (!need(1)) return false;
    // The reader's own byte-order-mark test looks at the start of its
    // buffer, not at the character in hand, and skips whatever is there.
    if (mark_.column == 0 && byteOrderMarkFirst_) advance();
    if (!need(1)) return false;
    if (!skipBlanks(flowLevel_ > 0 || !simpleKeyAllowed_)) return false;
    if (!skipComment()) return false;
    if (!isBreak()) return true;
    if (!need(2)) return false;
    advanceLine();
    if (flowLevel_ == 0) simpleKeyAllowed_ = true;
  }
}

bool Scanner::skipBlanksWatched(bool tabs) {
  while (check(' ') || (tabs && check('\t'))) {
    advance();
    if (!need(1)) return false;
  }
  return true;
}

bool Scanner::pushIndent(std::uint64_t column) {
  if (!indentFits()) return failDepth();
  indents_.push_back(indent_);
  indent_ = static_cast<std::int64_t>(column);
  return true;
}

void Scanner::unrollIndent(std::int64_t column) {
  if (flowLevel_ > 0) return;
  while (indent_ > column) {
    push(TokenType::BlockEnd, mark_, mark_);
    indent_ = indents_.back();
    indents_.pop_back();
  }
}

// In line in both callers: a nest's brackets each save one.
[[gnu::always_inline]] inline bool Scanner::saveSimpleKey() {
  const bool required = flowLevel_ == 0 && indent_ == static_cast<std::int64_t>(mark_.column);
  if (simpleKeyAllowed_) {
    const SimpleKey key{true, required, true, false, nextTokenNumber(), mark_};
    if (!removeSimpleKey()) return false;
    simpleKeys_.back() = key;
  }
  return true;
}

void Scanner::decreaseFlowLevel(bool mapping) {
  if (flowLevel_ == 0) return;
  --flowLevel_;
  const std::uint64_t number = simpleKeys_.back().tokenNumber;
  const bool matching = simpleKeys_.back().mappingLevel == mapping;
  simpleKeys_.pop_back();
  if (simpleKeys_.back().tokenNumber != number) return;
  // Nothing came between matching brackets: the next token decides (fetchNext).
  if (matching && nextTokenNumber() == number + 1)
    releasePending_ = number;
  else
    simpleKeys_.back().holding = false;
}

// A token scanned where it stays, at the end of the queue; none if the scan fails.
template <class Scan>
bool Scanner::scanInPlace(Scan scan) {
  Token& token = tokens_.emplace_back();
  if (scan(token)) return true;
  tokens_.pop_back();
  return false;
}

void Scanner::pushIndicator(TokenType type) {
  const Mark start = mark_;
  mark_ = pastAscii(start);
  push(type, start, mark_);
}

bool Scanner::fetchStreamStart() {
  simpleKeys_.push_back({});
  simpleKeyAllowed_ = true;
  push(TokenType::StreamStart, mark_, mark_);
  return true;
}

bool Scanner::closeBlocks() {
  unrollIndent(-1);
  simpleKeyAllowed_ = false;
  return removeSimpleKey();
}

bool Scanner::fetchStreamEnd() {
  // The stream ends on a line of its own.
  mark_.line += mark_.column != 0;
  mark_.column = 0;
  if (!closeBlocks()) return false;
  push(TokenType::StreamEnd, mark_, mark_);
  return true;
}

bool Scanner::fetchDirective() {
  return closeBlocks() && scanInPlace([&](Token& token) { return scanDirective(token); });
}

bool Scanner::fetchDocumentIndicator(TokenType type) {
  if (!closeBlocks()) return false;
  const Mark start = mark_;
  mark_ = asciiAt(start, start.offset + 3);  // "---" or "..."
  push(type, start, mark_);
  return true;
}

bool Scanner::fetchFlowCollectionStart(TokenType type) {
  if (!saveSimpleKey()) return false;
  // Numbered as the opening bracket, which the level before may hold as a key.
  simpleKeys_.push_back({false, false, false, type == TokenType::FlowMappingStart, nextTokenNumber(), mark_});
  if (++flowLevel_ > maxDepth) return failDepth();
  simpleKeyAllowed_ = true;
  pushIndicator(type);
  if (type == TokenType::FlowSequenceStart) openNest();
  return true;
}

template <class Each>
void Scanner::queueBrackets(TokenType type, std::size_t count, Each each) {
  const std::size_t queued = tokens_.size();
  tokens_.resize(queued + count);
  Token* token = tokens_.data() + queued;
  Mark mark = mark_;
  for (std::size_t k = 0; k < count; ++k) {
    each(mark);
    const Mark end = pastAscii(mark);
    make(*token++, type, mark, end);
    mark = end;
  }
  mark_ = mark;
}

void Scanner::openNest() {
  const std::size_t count = bracketRun('[', maxDepth - flowLevel_);
  std::uint64_t number = nextTokenNumber();
  const std::size_t levels = simpleKeys_.size();
  simpleKeys_.resize(levels + count);
  SimpleKey* key = simpleKeys_.data() + levels - 1;
  queueBrackets(TokenType::FlowSequenceStart, count, [&](const Mark& mark) {
    // Each "[" saves its key at the level the one before opened, which holds
    // none yet, and opens the next level with an untouched key.
    *key++ = {true, false, true, false, number, mark};
    *key = {false, false, false, false, number++, mark};
    ++flowLevel_;
  });
}

bool Scanner::fetchFlowCollectionEnd(TokenType type) {
  if (!removeSimpleKey()) return false;
  decreaseFlowLevel(type == TokenType::FlowMappingEnd);
  simpleKeyAllowed_ = false;
  pushIndicator(type);
  closeNest();
  return true;
}

void Scanner::closeNest() {
  queueBrackets(TokenType::FlowSequenceEnd, bracketRun(']', flowLevel_), [&](const Mark&) {
    // The key the level ends with goes with it, and no level closed here
    // is empty, so none lets the key of its "[" go (fetchNext).
    decreaseFlowLevel(false);
  });
}

bool Scanner::fetchFlowEntry() {
  if (!removeSimpleKey()) return false;
  simpleKeyAllowed_ = true;
  pushIndicator(TokenType::FlowEntry);
  return true;
}

// In block context a "-", "?" or ":" needs a key allowed, and may open its collection.
[[gnu::always_inline]] inline bool Scanner::blockIndicator(TokenType collection, const char* refusal) {
  if (flowLevel_ > 0) return true;
  if (!simpleKeyAllowed_) return fail(refusal, mark_);
  if (!opensIndent(mark_.column)) return true;
  if (!pushIndent(mark_.column)) return false;
  push(collection, mark_, mark_);
  return true;
}

bool Scanner::fetchBlockEntry() {
  if (!blockIndicator(TokenType::BlockSequenceStart, "block sequence entries are not allowed in this context"))
    return false;
  if (!removeSimpleKey()) return false;
  simpleKeyAllowed_ = true;
  pushIndicator(TokenType::BlockEntry);
  return true;
}

bool Scanner::fetchKey() {
  if (!blockIndicator(TokenType::BlockMappingStart, "mapping keys are not allowed in this context")) return false;
  if (!removeSimpleKey()) return false;
  simpleKeyAllowed_ = flowLevel_ == 0;
  pushIndicator(TokenType::Key);
  return true;
}

bool Scanner::fetchValue() {
  releasePending_.reset();
  SimpleKey& key = simpleKeys_.back();
  bool valid = false;
  if (!simpleKeyValid(key, valid)) return false;
  if (valid) {
    // The key turns out to have been a simple key: its KEY token goes before
    // it, and before that the start of the mapping it opens, if it does.
    const Mark mark = key.mark;
    const bool opens = opensIndent(mark.column);
    Token* room = insert(key.tokenNumber, opens ? 2 : 1);
    if (opens) make(*room++ = Token{}, TokenType::BlockMappingStart, mark, mark);
    make(*room = Token{}, TokenType::Key, mark, mark);
    if (opens && !pushIndent(mark.column)) return false;
    simpleKeys_.back().possible = false;
    simpleKeyAllowed_ = false;
  } else {
    if (!blockIndicator(TokenType::BlockMappingStart, "mapping values are not allowed in this context"))
      return false;
    simpleKeyAllowed_ = flowLevel_ == 0;
  }
  pushIndicator(TokenType::Value);
  return true;
}

// A token with content: anchors, tags and flow and plain scalars may start a
// simple key, a block scalar may not but lets one follow.
template <class Scan>
bool Scanner::fetchContent(bool startsKey, Scan scan) {
  if (startsKey ? !saveSimpleKey() : !removeSimpleKey()) return false;
  simpleKeyAllowed_ = !startsKey;
  return scanInPlace(scan);
}

bool Scanner::fetchPlainScalar() {
  return fetchContent(true, [&](Token& token) { return scanPlainScalar(token); });
}

}  // namespace yaml
