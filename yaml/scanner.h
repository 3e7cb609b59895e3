// The scanner: the text split into tokens, with simple keys and indentation as YAML 1.1 defines them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/chars.h"
#include "yaml/gap.h"
#include "yaml/input.h"
#include "yaml/syntax_error.h"
#include "yaml/text_store.h"
#include "yaml/token.h"

namespace yaml {

// Flow collections, or block indentation levels, nested deeper than this stop the scan.
inline constexpr std::size_t maxDepth = 10000;
// A simple key ends on its own line, at most this many characters on.
inline constexpr std::uint64_t maxSimpleKeyLength = 1024;

// `mark` moved on to `offset` on its own line, `wide` of the bytes passed
// being inside characters (UTF-8 bytes after a first one), not characters.
inline Mark onLine(const Mark& mark, std::uint64_t offset, std::uint32_t wide) {
  const auto characters = static_cast<std::uint32_t>(offset - mark.offset) - wide;
  return {static_cast<std::uint32_t>(offset), mark.index + characters, mark.line, mark.column + characters};
}
// `mark` moved on to `offset` over ASCII characters of its own line.
inline Mark asciiAt(const Mark& mark, std::uint32_t offset) { return onLine(mark, offset, 0); }
// `mark` moved past the ASCII character at it: the end of a one-byte indicator.
inline Mark pastAscii(const Mark& mark) { return asciiAt(mark, mark.offset + 1); }

// A mapping entry's two scalars, "key: value", with their marks: an entry
// of a flow mapping read in one step, or a line's as its handler reads it.
struct EntryScalars {
  Mark key, keyEnd, value, valueEnd;
  std::string_view keyText, valueText;
  ScalarStyle keyStyle, valueStyle;
};

// A block mapping's entry on one line, "key: value", read in one step: a
// plain or quoted key and value, and where the scan goes on. Its scalars'
// marks other than the key's are made only where they are read.
struct LineEntry {
  Mark key;
  Mark next;  // the next line's content, or a comment that could not be passed
  // On the key's line: where the key ends and the value starts and ends, and
  // the bytes inside characters before the key's end and the value's.
  std::uint32_t keyEnd, value, valueEnd;
  std::uint32_t keyWide, valueWide;
  ScalarStyle keyStyle, valueStyle;
  bool broke;  // whether the value ended at a line break
  std::string_view keyText, valueText;
  Mark mappingEnd;  // scanNextItem: where the mapping before the line ends

  EntryScalars scalars() const {
    return {key,     onLine(key, keyEnd, keyWide), onLine(key, value, keyWide), onLine(key, valueEnd, valueWide),
            keyText, valueText,                    keyStyle,                    valueStyle};
  }
};

// A flow mapping "{key: value, ...}" read in one step.
struct FlowItem {
  Mark open, close;  // its brackets
  std::vector<EntryScalars> entries;
};

// Where and why a scan or parse stopped.
struct Problem {
  ProblemClass kind = ProblemClass::Structure;
  std::string text;
  Mark mark;         // where it was noticed
  Mark contextMark;  // where the construct being read began; zero when none
  std::string message() const;
};

class Scanner {
 public:
  // Texts the scanner rewrites go to `store`, which must outlive the tokens.
  Scanner(const Input& input, TextStore& store);

  // The next token, or null once the scan has failed (see problem()). A
  // token is available only while the scan has not failed.
  const Token* peek() { return tokenAvailable_ ? &tokens_[head_] : fetchHead(); }
  // Moves past the token that peek() returned, or past `count` tokens of a
  // settledRun().
  void skip(std::size_t count = 1) {
    parsed_ += count;
    head_ += count;
    const std::size_t left = tokens_.size() - head_;
    if (head_ >= 4 * keptTokens && head_ - keptTokens >= 8 * left) dropHandedOut();
    tokenAvailable_ = left != 0 && settled(head_);
  }
  // The head that peek() returned and the queued tokens of its type after
  // it, as many as could each be the head in turn with nothing more
  // fetched: a nest's brackets, handed out together. Valid until skip().
  std::span<const Token> settledRun();
  const Problem& problem() const { return problem_; }
  // Reads a whole "key: value" line of the block mapping at hand, where that
  // is all it can be (scan_line.cpp); false, with nothing read, anywhere
  // else. What it reads leaves the scanner as the line's tokens would.
  bool scanSimpleEntry(LineEntry& line);
  // The same right after a line read by one of these three, whose checks of
  // the scanner's state it need not make again.
  bool scanFollowingEntry(LineEntry& line);
  // The same for "key: value" after the "-" at the head, which opens the
  // item's mapping; the "-" is skipped.
  bool scanSimpleItem(LineEntry& line);
  // The same for a "- key: value" line that ends the block mapping at hand,
  // an item of a block sequence one level out.
  bool scanNextItem(LineEntry& line);
  // A "- " after the "-" at the head, alone in the queue, which opens a
  // sequence as the item: the head then stands for the inner "-", as after
  // that sequence's start, whose mark goes to `dash`. False, with nothing
  // read, anywhere else.
  bool scanNestedEntry(Mark& dash);
  // A "{key: value, ...}" after the "-" at the head, alone in the queue,
  // with nothing after it on its line (scan_flow_line.cpp): the "-" is
  // skipped. False, with nothing read, anywhere else.
  bool scanFlowItem(FlowItem& item);
  // The same for an entry of a flow sequence, just after its "[" or a ","
  // was handed out with nothing queued after it.
  bool scanFlowEntry(FlowItem& item);

 private:
  struct SimpleKey {
    bool possible = false;
    bool required = false;
    // Whether the key still holds back the token it starts: an empty flow
    // collection lets go of the key that its own opening bracket started.
    bool holding = false;
    bool mappingLevel = false;  // the flow level was opened by "{"
    std::uint64_t tokenNumber = 0;
    Mark mark;
  };

  // Characters and positions.
  unsigned char at(std::size_t ahead = 0) const {
    const std::uint64_t i = mark_.offset + ahead;
    return i < size_ ? static_cast<unsigned char>(text_[i]) : 0;
  }
  bool check(char c, std::size_t ahead = 0) const { return at(ahead) == static_cast<unsigned char>(c); }
  bool isZ(std::size_t ahead = 0) const { return at(ahead) == 0; }
  bool isBlank(std::size_t ahead = 0) const { return chars::classOf(at(ahead)) & chars::blank; }
  bool isBreak(std::size_t ahead = 0) const { return !isZ(ahead) && isBreakZ(ahead); }
  // NEL, LS or PS at a byte 0xC2 or 0xE2.
  bool isWideBreak(std::size_t ahead) const {
    if (at(ahead) == 0xC2) return at(ahead + 1) == 0x85;
    return at(ahead + 1) == 0x80 && (at(ahead + 2) == 0xA8 || at(ahead + 2) == 0xA9);
  }
  bool isBreakZ(std::size_t ahead = 0) const {
    const unsigned char c = at(ahead);
    return (chars::classOf(c) & chars::lineEnd) && (c < 0x80 || isWideBreak(ahead));
  }
  bool isBlankZ(std::size_t ahead = 0) const {
    const unsigned char c = at(ahead);
    const std::uint8_t kind = chars::classOf(c);
    return (kind & chars::blank) || ((kind & chars::lineEnd) && (c < 0x80 || isWideBreak(ahead)));
  }
  // Whether the next `count` characters have been decoded; reports an
  // encoding problem when they cannot be.
  bool need(std::size_t count) {
    return mark_.offset + 4 * count <= horizon_ || reach(count);
  }
  bool reach(std::size_t count);
  // Whether every character is decoded, so that no window needs watching and
  // runs of characters may be taken at once.
  bool quiet() const { return horizon_ == UINT64_MAX; }
  // Moves past the characters up to the first byte whose class meets `stops`,
  // or the end; quiet() only. The number of bytes passed.
  std::uint64_t takeRun(std::uint8_t stops) {
    const auto* text = reinterpret_cast<const unsigned char*>(text_);
    std::uint64_t at = mark_.offset;
    std::uint32_t characters = 0;
    for (; at < size_; ++at) {
      const std::uint8_t c = chars::classOf(text[at]);
      if (c & stops) break;
      characters += (c & chars::continuation) == 0;
    }
    const std::uint64_t bytes = at - mark_.offset;
    mark_.offset = static_cast<std::uint32_t>(at);
    mark_.index += characters;
    mark_.column += characters;
    return bytes;
  }
  // Past the spaces from the byte at `i`: the one or few after an item's "-".
  std::uint64_t pastSpaces(std::uint64_t i) const {
    while (i < size_ && text_[i] == ' ') ++i;
    return i;
  }
  // Past the blanks from the byte at `i`.
  std::uint64_t pastBlanks(std::uint64_t i) const {
    return yaml::pastBlanks(reinterpret_cast<const unsigned char*>(text_), i, size_);
  }
  // Past spaces, and tabs too when `tabs`.
  bool skipBlanks(bool tabs) {
    if (!quiet()) return skipBlanksWatched(tabs);
    std::uint64_t at = mark_.offset;
    while (at < size_ && (text_[at] == ' ' || (tabs && text_[at] == '\t'))) ++at;
    const auto count = static_cast<std::uint32_t>(at - mark_.offset);
    mark_.offset += count;
    mark_.index += count;
    mark_.column += count;
    return true;
  }
  bool skipBlanksWatched(bool tabs);
  void advance();                   // one character, not a line break
  void advanceLine();               // one line break, CR LF counted as one
  void copy(std::string& out);      // one character into `out`
  void copyLine(std::string& out);  // one line break into `out`, normalised

  // The last tokens handed out stay: a key found after they went out hands
  // out again the last of them (see insert), and no more than a few. The
  // front goes only once it outweighs eight times what is still queued, so
  // that each token is moved a bounded number of times however long the
  // queue grows, and a burst (the block ends of a deep nest all arrive at
  // once) moves an eighth of itself.
  static constexpr std::size_t keptTokens = 16;
  void dropHandedOut();
  const Token* fetchHead();
  // Token queue. Tokens are made where they stay, at the end of the queue.
  Token& make(Token& token, TokenType type, const Mark& start, const Mark& end) const {
    token.type = type;
    token.level = static_cast<std::uint16_t>(flowLevel_);
    token.start = start;
    token.end = end;
    return token;
  }
  Token& push(TokenType type, const Mark& start, const Mark& end) {
    return make(tokens_.emplace_back(), type, start, end);
  }
  // An indicator of one character, which is ASCII: its token, past it.
  void pushIndicator(TokenType type);
  // Opens room for `count` tokens where the token numbered `number` is, and
  // returns the first: among the tokens kept, for a key found after its
  // first token went out.
  Token* insert(std::uint64_t number, std::size_t count);
  // The number of the queued token at `position`: how many tokens go out before it.
  std::uint64_t numberAt(std::size_t position) const { return parsed_ + (position - head_); }
  std::uint64_t nextTokenNumber() const { return numberAt(tokens_.size()); }
  bool fetchMore();
  // How many of `bracket`, at most `most`, come next whose fetches may be
  // taken in the step of the bracket before them.
  std::size_t bracketRun(char bracket, std::size_t most) const;
  // The "[" or "]" of a nest that follow, fetched in the same step.
  void openNest();
  void closeNest();
  // Queues `count` brackets of `type` from the mark on, `each(mark)` doing
  // first what the fetch of the one at `mark` does to the keys and levels.
  template <class Each>
  void queueBrackets(TokenType type, std::size_t count, Each each);
  bool fetchNext();
  bool fetchToken();
  bool simpleKeyValid(SimpleKey& key, bool& valid);
  // The key that may still start the queued token at `position` and hold it
  // back once that token is the head, or null.
  SimpleKey* keyOf(std::size_t position) {
    // Only two keys may bear the token's number: one level out from where it
    // was made (an opening bracket's key) and the one kept at that level (any
    // other token's, or the untouched key of the level a bracket opened).
    const std::uint64_t number = numberAt(position);
    const std::size_t made = tokens_[position].level;
    for (const std::size_t level : {made - 1, made}) {
      if (level >= simpleKeys_.size()) continue;  // made - 1 wraps below the block level
      SimpleKey& key = simpleKeys_[level];
      if (key.tokenNumber == number && key.possible && key.holding) return &key;
    }
    return nullptr;
  }
  // Whether a key is on the line at hand and within reach.
  bool inReach(const SimpleKey& key) const {
    return key.mark.line == mark_.line && std::uint64_t{key.mark.index} + maxSimpleKeyLength >= mark_.index;
  }
  // Whether the queued token at `position`, once the tokens before it went
  // out, is the head as it stands: no key is as new as it (mostly), or its
  // key is out of reach and given up as fetchMore would, with nothing to
  // fetch and nothing to report. Given up before that token is the head, a
  // key goes as it would then: nothing is fetched until it is, and a key out
  // of reach stays so.
  bool settled(std::size_t position) {
    if (simpleKeys_.back().tokenNumber < numberAt(position)) return true;
    SimpleKey* key = keyOf(position);
    if (!key) return true;
    if (key->required || problemAfterRelease_ || inReach(*key)) return false;
    key->possible = false;
    return true;
  }

  // Problems. Each returns false, for `return fail(...)`.
  bool fail(std::string text, const Mark& context);
  // Out of line, so that the steps that open a level stay small.
  [[gnu::noinline, gnu::cold]] bool failDepth();
  [[gnu::noinline, gnu::cold]] bool failRequiredKey(const SimpleKey& key);

  // Indentation and simple keys.
  // Whether a block collection opens at `column`: one deeper than the one at hand.
  bool opensIndent(std::uint64_t column) const {
    return flowLevel_ == 0 && indent_ < static_cast<std::int64_t>(column);
  }
  bool pushIndent(std::uint64_t column);
  bool indentFits() const { return indents_.size() < maxDepth; }
  void unrollIndent(std::int64_t column);
  bool saveSimpleKey();
  bool removeSimpleKey() {
    SimpleKey& key = simpleKeys_.back();
    if (key.possible) {
      if (key.required) return failRequiredKey(key);
      key.possible = false;
    }
    return true;
  }
  void decreaseFlowLevel(bool mapping);

  // Fetchers, one per kind of token; anchors, tags and quoted and block scalars through fetchContent.
  // Ends every block and the key at hand: before a directive, a document marker or the end.
  bool closeBlocks();
  bool fetchStreamStart();
  bool fetchStreamEnd();
  bool fetchDirective();
  bool fetchDocumentIndicator(TokenType type);
  bool fetchFlowCollectionStart(TokenType type);
  bool fetchFlowCollectionEnd(TokenType type);
  bool fetchFlowEntry();
  bool blockIndicator(TokenType collection, const char* refusal);
  bool fetchBlockEntry();
  bool fetchKey();
  bool fetchValue();
  template <class Scan>
  bool fetchContent(bool startsKey, Scan scan);
  template <class Scan>
  bool scanInPlace(Scan scan);
  bool fetchPlainScalar();
  // Where the scanner stands at a token's start in block context, or in
  // flow context when `flow`, with nothing watched and no key that must
  // still be found. In line: each line read in one step asks.
  [[gnu::always_inline]] bool atPlainState(bool flow) const {
    const SimpleKey& last = simpleKeys_.back();
    return !failed_ && !problemAfterRelease_ && (flowLevel_ > 0) == flow && quiet() && !releasePending_ &&
           simpleKeyAllowed_ && !byteOrderMarkFirst_ && !(last.possible && last.required);
  }
  // Whether the "-" at the head was peeked and stands alone in the queue,
  // where a line may be read and a level still open. In line, as each item asks.
  [[gnu::always_inline]] bool atLoneBlockEntry() const {
    return tokenAvailable_ && head_ + 1 == tokens_.size() && tokens_[head_].type == TokenType::BlockEntry &&
           atPlainState(false) && indentFits();
  }
  // Reads the line from the key at `key`, in the mapping indented by
  // `indent` once the key is read, changing nothing but `line`, which holds
  // no entry where it returns false. Compiled apart for a key known to be
  // quoted, which readQuotedKeyLine() calls out of the way, so that the
  // plain key's reading stays as lean as without them.
  template <bool quotedKey = false>
  bool readLineEntry(const Mark& key, std::int64_t indent, LineEntry& line) const;
  bool readQuotedKeyLine(const Mark& key, std::int64_t indent, LineEntry& line) const;
  // Moves past a line read, as past its tokens; `opens`: its key opens the mapping.
  void passLineEntry(const LineEntry& line, bool opens);
  // The rest of an item's line from just past its "-" at `afterDash`, or
  // the line below where nothing follows the "-", in the sequence indented
  // by `indent`.
  bool readItemLine(const Mark& afterDash, std::int64_t indent, LineEntry& line) const;
  // The line below, where only spaces, a comment or nothing follow the "-"
  // up to `rest`: after a "-", tabs are no blanks.
  bool readItemBelow(const Mark& rest, std::int64_t indent, LineEntry& line) const;
  // Past a plain scalar's characters on its line in block context, from
  // `start`, where the caller found one to start: up to a line break, the
  // end, a ':' before a blank, or blanks before any of those or a comment.
  std::uint64_t plainRunEnd(std::uint64_t start, std::uint32_t& wide) const;
  static constexpr std::uint64_t failed = UINT64_MAX;
  std::uint64_t lineValueEnd(std::uint64_t value, std::uint32_t& wide, LineEntry& line) const;
  // Where a scalar read on its line ends, or `failed`, and how many of its
  // bytes lie inside characters: returned, not written through a reference,
  // which would put a stack guard on the line read.
  struct LineRun {
    std::uint64_t end;
    std::uint32_t wide;
  };
  // A quoted scalar from its quote at `value` to its end on the line.
  LineRun quotedLineEnd(std::uint64_t value) const;
  static ScalarStyle quotedStyle(unsigned char quote) {
    return quote == '"' ? ScalarStyle::DoubleQuoted : ScalarStyle::SingleQuoted;
  }
  // The text of a scalar read on its line from `start` to `end`: between its
  // quotes, if it has them.
  std::string_view lineScalarText(std::uint64_t start, std::uint64_t end, ScalarStyle style) const {
    const std::uint64_t quotes = style == ScalarStyle::Plain ? 0 : 1;
    return {text_ + start + quotes, static_cast<std::size_t>(end - start - 2 * quotes)};
  }
  // Where a plain scalar in block context goes on past the byte at `i`,
  // where a run of ordinary bytes stopped at no byte inside a character, or
  // `i` where it ends there.
  std::uint64_t plainGoesOn(std::uint64_t i) const;
  // The entries of a flow mapping from just past its "{" at `item.open` up
  // to its "}"; false where it cannot be read so (scan_flow_line.cpp).
  bool readFlowEntries(FlowItem& item) const;
  // Past a gap from `i` that holds a comment or a line break, to the next
  // token; `base` and `wide` as readFlowEntries keeps them, `afterPlain`
  // where a plain scalar ends at `i`. False at the end, at a document
  // marker, or where the gap needs a look of the token scan.
  bool passFlowLines(std::uint64_t& i, Mark& base, std::uint32_t& wide, bool afterPlain) const;
  // A scalar of a flow collection on its line from `i`: where it ends, at
  // a blank, a break, an indicator or a quote; `failed` where it needs a
  // copy or goes on past the line.
  std::uint64_t flowScalarEnd(std::uint64_t i, std::uint32_t& wide, ScalarStyle& style) const;
  std::uint64_t flowPlainEnd(std::uint64_t i, std::uint32_t& wide) const;
  // Whether the byte at `i` ends a plain scalar in flow context.
  bool endsFlowPlain(std::uint64_t i) const;
  // Whether a comment or a line break is at `i`; at the end, `atEnd`.
  bool endsLine(std::uint64_t i, bool atEnd) const;
  // Moves past a flow mapping read, as past its tokens. Always inline: link-time
  // inlining of it came and went with the sizes of unrelated code.
  [[gnu::always_inline]] void passFlowMapping(const FlowItem& item) {
    // As past the "}": its key given up, as no ':' follows, and none allowed.
    simpleKeys_.back() = {false, false, true, false, nextTokenNumber(), item.open};
    simpleKeyAllowed_ = false;
    mark_ = pastAscii(item.close);
  }
  // After an item read whole, queues the next item's "-" as its fetch
  // would, where it starts the next line at the sequence's column: a list
  // of such items then goes from one to the next with no token scan.
  void queueNextItem();
  // After an entry "{...}" read whole, the "," at `comma` on its line,
  // queued as its fetch would queue it.
  void queueComma(std::uint64_t comma);
  bool skipToNextToken();
  bool skipLineEnd(const Mark& start);
  // A comment up to its line break; false on an encoding problem on the way.
  bool skipComment() { return !check('#') || skipCommentText(); }
  bool skipCommentText();
  // "---" or "..." on their own at the start of a line.
  bool atDocumentIndicator() const { return mark_.column == 0 && atDocumentIndicator(0); }
  bool atDocumentIndicator(std::size_t ahead) const {
    const auto three = [&](char c) { return check(c, ahead) && check(c, ahead + 1) && check(c, ahead + 2); };
    return (three('-') || three('.')) && isBlankZ(ahead + 3);
  }
  // Whether a plain scalar starts here: with anything but an indicator, or
  // with "-", "?" or ":" before a non-blank ("-" only, in flow context).
  bool startsPlain(std::size_t ahead, bool flow) const;

  // Scanners of the tokens that have content (scan_tag.cpp, scan_scalar.cpp).
  bool scanDirective(Token& token);
  bool skipAlphanumerics();
  bool scanVersionNumber(const Mark& start, std::uint8_t& number);
  bool scanAnchor(TokenType type, Token& token);
  bool scanTag(Token& token);
  bool scanTagHandle(bool directive, const Mark& start, std::string_view& handle);
  bool scanTagUri(std::string_view head, const Mark& start, std::string_view& uri);
  bool scanUriEscapes(const Mark& start, std::string& out);
  bool scanBlockScalar(bool literal, Token& token);
  bool scanBlockScalarBreaks(std::int64_t& indent, const Mark& start, Mark& end);
  bool scanFlowScalar(bool single, Token& token);
  bool scanEscape(const Mark& start, std::string& out);
  void takeBreak(bool& leadingBlanks);
  void fold(bool join = true);
  bool scanPlainScalar(Token& token);
  std::string_view keep(std::string_view text) { return store_.keep(text); }
  // Empties the scratch buffers a scalar is built in.
  void clearScratch() {
    value_.clear();
    whitespace_.clear();
    leadingBreak_.clear();
    trailingBreaks_.clear();
  }

  const char* text_;
  std::uint64_t size_;
  const Input& input_;
  TextStore& store_;
  Mark mark_;
  // Below this offset every character needed is known to be decoded.
  std::uint64_t horizon_;
  std::size_t window_ = 0;             // next window start to cross, in input_.windows
  bool byteOrderMarkFirst_ = false;    // the reader's buffer starts with U+FEFF

  std::vector<Token> tokens_;
  std::size_t head_ = 0;
  std::uint64_t parsed_ = 0;  // tokens handed out
  bool tokenAvailable_ = false;

  std::int64_t indent_ = -1;
  std::vector<std::int64_t> indents_;
  bool simpleKeyAllowed_ = false;
  std::vector<SimpleKey> simpleKeys_;
  std::uint64_t flowLevel_ = 0;
  // An empty flow collection lets go of its key only when no ':' follows it:
  // "{}: a" has a collection as its key, which decoding then refuses.
  // Holds the token number of that collection's key until the next token decides.
  std::optional<std::uint64_t> releasePending_;
  // The token after such a collection failed to scan: what is queued goes
  // out, unless an older key still holds the head, then the scan stops with
  // problem_.
  bool problemAfterRelease_ = false;

  Problem problem_;
  bool failed_ = false;
  // Scratch buffers for scalars, reused.
  std::string value_, whitespace_, leadingBreak_, trailingBreaks_;
};

}  // namespace yaml
