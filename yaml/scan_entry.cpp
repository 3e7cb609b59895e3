// The common lines of a configuration, "key: value" and "- key: value", read in one step.
// A step is taken only where every check of the general token-by-token path
// is known to pass; it yields the same scalars, with the same marks, and
// leaves the scanner as those tokens would have.
#include "yaml/scanner.h"

namespace yaml {
namespace {

// Bytes that may go on a plain scalar's run of ordinary characters in block
// context: not blank, not a break, not ':', not part of a multi-byte character.
struct EntryBytes {
  bool run[256] = {};
  // Bytes that start a plain scalar wherever they stand on a line: no
  // indicator, and not the "-" or "." of a document marker.
  bool start[256] = {};
  constexpr EntryBytes() {
    for (int c = 0x21; c < 0x7F; ++c) run[c] = c != ':';
    for (int c = 0; c < 0x100; ++c) start[c] = run[c];
    for (unsigned char c : {'-', '?', ':', ',', '[', ']', '{', '}', '#', '&', '*', '!', '|', '>', '\'',
                            '"', '%', '@', '`', '.'})
      start[c] = false;
  }
};
constexpr EntryBytes entryBytes;

}  // namespace

// From the key's first byte at `keyStart` to the next line's first
// non-space byte. `indent` is the mapping's indentation once the key is read.
bool Scanner::matchEntryLine(std::uint64_t keyStart, std::int64_t indent, EntryLine& line) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  if (keyStart >= size_ || !entryBytes.start[text[keyStart]]) return false;
  std::uint64_t at = keyStart + 1;
  while (at < size_ && entryBytes.run[text[at]]) ++at;
  line.keyEnd = at;
  // The key ends at ": ", well within the 1024 characters of a simple key.
  if (at - keyStart > 1000 || at + 1 >= size_ || text[at] != ':' || text[at + 1] != ' ') return false;
  at += 2;
  while (at < size_ && text[at] == ' ') ++at;
  line.valueStart = at;
  if (at >= size_) return false;
  // "-" before an ordinary character starts a plain scalar here too.
  const bool dash = text[at] == '-' && at + 1 < size_ && entryBytes.run[text[at + 1]];
  if (!entryBytes.start[text[at]] && !dash) return false;
  ++at;
  while (at < size_ && entryBytes.run[text[at]]) ++at;
  line.valueEnd = at;
  // The value ends the line; the next line's indentation, which the plain
  // scalar reads past, must end it too: a line indented less, or the end.
  if (at >= size_ || text[at] != '\n') return false;
  line.nextLine = ++at;
  while (at < size_ && text[at] == ' ') ++at;
  line.next = at;
  return at >= size_ || (text[at] != '\t' && text[at] != '\n' && text[at] != '\r' && text[at] < 0x80 &&
                         static_cast<std::int64_t>(at - line.nextLine) <= indent);
}

// Moves past a matched line from the key at `keyMark`, as the general path
// would past its `tokens` tokens. Everything up to the next line is ASCII, so
// characters are bytes.
void Scanner::takeEntryLine(const EntryLine& line, const Mark& keyMark, bool required,
                            std::uint64_t tokens, PlainEntry& entry) {
  entry.keyStart = keyMark;
  entry.keyEnd = static_cast<std::uint32_t>(line.keyEnd);
  entry.valueStart = static_cast<std::uint32_t>(line.valueStart);
  entry.valueEnd = static_cast<std::uint32_t>(line.valueEnd);
  entry.text = text_;

  // The key's simple key as it stands once its ':' was read, numbered as the
  // key was when saved; the queue once every token was handed out.
  simpleKeys_.back() = {false, required, true, false, parsed_, keyMark};
  parsed_ += tokens;
  const auto next = static_cast<std::uint32_t>(line.next);
  mark_ = {next, keyMark.index + (next - keyMark.offset), keyMark.line + 1,
           static_cast<std::uint32_t>(line.next - line.nextLine)};
  simpleKeyAllowed_ = true;
}

// Where the general path stands at a token's start in block context, with
// nothing queued, nothing watched and no key that must still be found.
bool Scanner::atPlainBlockState() const {
  const SimpleKey& last = simpleKeys_.back();
  return !failed_ && !problemAfterRelease_ && flowLevel_ == 0 && horizon_ == UINT64_MAX &&
         !releasePending_ && simpleKeyAllowed_ && !byteOrderMarkFirst_ && !(last.possible && last.required);
}

bool Scanner::scanSimpleEntry(PlainEntry& entry) {
  if (head_ != tokens_.size() || !atPlainBlockState() ||
      static_cast<std::int64_t>(mark_.column) != indent_)
    return false;
  EntryLine line;
  if (!matchEntryLine(mark_.offset, indent_, line)) return false;
  const Mark keyMark = mark_;
  // KEY, the key, VALUE, the value.
  takeEntryLine(line, keyMark, true, 4, entry);
  return true;
}

// The rest of an item's line from just past its "-" at `afterDash`, in the
// sequence indented by `indent`.
bool Scanner::matchItemLine(const Mark& afterDash, std::int64_t indent, Mark& keyMark,
                            EntryLine& line) const {
  std::uint64_t at = afterDash.offset;
  while (at < size_ && text_[at] == ' ') ++at;
  keyMark = asciiAt(afterDash, static_cast<std::uint32_t>(at));
  const std::int64_t column = keyMark.column;
  return at != afterDash.offset && column > indent && matchEntryLine(at, column, line);
}

// The key opens the item's mapping: BLOCK-MAPPING-START, KEY, the key, VALUE,
// the value. The key was saved before the mapping opened, so it is not required.
void Scanner::takeItemLine(const EntryLine& line, const Mark& keyMark, PlainEntry& entry) {
  indents_.push_back(indent_);
  indent_ = keyMark.column;
  takeEntryLine(line, keyMark, false, 5, entry);
}

bool Scanner::scanSimpleItem(PlainEntry& entry) {
  // The "-" is the head, peeked and alone in the queue.
  if (!tokenAvailable_ || head_ + 1 != tokens_.size() || tokens_[head_].type != TokenType::BlockEntry ||
      !atPlainBlockState() || indents_.size() + 1 > maxDepth)
    return false;
  Mark keyMark;
  EntryLine line;
  if (!matchItemLine(mark_, indent_, keyMark, line)) return false;
  skip();
  takeItemLine(line, keyMark, entry);
  return true;
}

bool Scanner::scanNextItem(PlainEntry& entry) {
  // A "- " that ends the mapping at hand, one level in (each level is
  // indented deeper than the one it stands in), and continues the sequence
  // it stands in: BLOCK-END, BLOCK-ENTRY, then the item's line.
  if (head_ != tokens_.size() || !atPlainBlockState() || indents_.empty() ||
      indents_.back() != static_cast<std::int64_t>(mark_.column) || mark_.offset + 1 >= size_ ||
      text_[mark_.offset] != '-' || text_[mark_.offset + 1] != ' ')
    return false;
  Mark keyMark;
  EntryLine line;
  if (!matchItemLine(asciiAt(mark_, mark_.offset + 1), indents_.back(), keyMark, line)) return false;
  entry.mappingEnd = mark_;
  indent_ = indents_.back();
  indents_.pop_back();
  parsed_ += 2;
  takeItemLine(line, keyMark, entry);
  return true;
}

}  // namespace yaml
