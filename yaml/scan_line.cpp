// A block mapping's entry on one line, a plain or quoted key and value, read in one step.
// A line is read so only where every check of the token-by-token scan is
// known to pass: it yields the same scalars with the same marks, and leaves
// the scanner as those tokens would. The parser's block states take it whole.
#include "yaml/gap.h"
#include "yaml/scanner.h"

namespace yaml {
[[gnu::always_inline]] inline std::uint64_t Scanner::plainRunEnd(std::uint64_t start, std::uint32_t& wide) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  const std::uint64_t last = size_ - 1;  // the run starts before the end
  // The first byte, a character's first, goes on with the scalar it starts.
  std::uint64_t i = start + 1;
  for (;;) {
    i = chars::pastRun(text, i, size_, chars::plainBlockStops | chars::continuation);
    if (i >= last || text[i] == '\n' || (text[i] == ':' && text[i + 1] == ' ')) return i;
    if (chars::classOf(text[i]) & chars::continuation) {
      ++wide;
      ++i;
      continue;
    }
    const std::uint64_t next = plainGoesOn(i);
    if (next == i) return i;
    i = next;
  }
}

std::uint64_t Scanner::plainGoesOn(std::uint64_t i) const {
  const unsigned char c = static_cast<unsigned char>(text_[i]);
  if (chars::classOf(c) & chars::blank) {
    // Blanks belong to the scalar where more of it follows them on the line;
    // a ':' after them is left to the token scan.
    const std::uint64_t next = pastBlanks(i);
    const bool ends = next >= size_ || text_[next] == '#' ||
                      (chars::classOf(static_cast<unsigned char>(text_[next])) & (chars::lineEnd | chars::colon));
    return ends ? i : next;
  }
  // A ':' before a non-blank goes on, as does the first byte of a character that is no break.
  const std::size_t ahead = i - mark_.offset;
  const bool goesOn = c == ':' ? !isBlankZ(ahead + 1) : c >= 0x80 && !isBreakZ(ahead);
  return goesOn ? i + 1 : i;
}

// The value of a line: a plain scalar, or a quoted one that ends on its line
// with nothing in it to rewrite. Its end, or `failed` where the line cannot
// be read in one step; its style and text go to `line` on each path, where
// the style is known.
[[gnu::always_inline]] inline std::uint64_t Scanner::lineValueEnd(std::uint64_t value, std::uint32_t& wide,
                                                                  LineEntry& line) const {
  const unsigned char first = static_cast<unsigned char>(text_[value]);
  // A value that starts with an ordinary byte needs no further look.
  if (chars::classOf(first) & chars::plainStartStops) {
    if (first == '\'' || first == '"') {
      const LineRun run = quotedLineEnd(value);
      wide += run.wide;
      line.valueStyle = quotedStyle(first);
      if (run.end != failed) line.valueText = lineScalarText(value, run.end, line.valueStyle);
      return run.end;
    }
    if (!startsPlain(value - mark_.offset, false)) return failed;
  }
  const std::uint64_t end = plainRunEnd(value, wide);
  line.valueStyle = ScalarStyle::Plain;
  line.valueText = lineScalarText(value, end, ScalarStyle::Plain);
  return end;
}

Scanner::LineRun Scanner::quotedLineEnd(std::uint64_t value) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  const unsigned char quote = text[value];
  const std::uint8_t stops =
      chars::lineEnd | chars::continuation | (quote == '"' ? chars::doubleQuoted : chars::singleQuote);
  LineRun run{failed, 0};
  for (std::uint64_t i = value + 1;; ++i) {
    i = chars::pastRun(text, i, size_, stops);
    if (i >= size_) return run;
    const unsigned char c = text[i];
    if (chars::classOf(c) & chars::continuation) {
      ++run.wide;
    } else if (c == quote) {
      // A quote doubled is an escaped one, which needs a copy.
      if (quote != '\'' || i + 1 >= size_ || text[i + 1] != '\'') run.end = i + 1;
      return run;
    } else if (c == '\\' || c < 0x80 || isBreakZ(i - mark_.offset)) {
      return run;  // an escape, or a line break
    }
  }
}

[[gnu::cold, gnu::noinline]] bool Scanner::readQuotedKeyLine(const Mark& key, std::int64_t indent, LineEntry& line) const {
  return readLineEntry<true>(key, indent, line);
}

template <bool quotedKey>
bool Scanner::readLineEntry(const Mark& keyMark, std::int64_t indent, LineEntry& line) const {
  // The key's mark goes into `line` first and is read from there: the
  // writes below touch only other fields, so it stays as it is, as `keyMark`
  // might not, and holds no registers across the line.
  line.key = keyMark;
  const Mark& key = line.key;
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  const std::uint64_t size = size_;
  if (key.offset >= size) return false;
  const unsigned char first = text[key.offset];
  // Up to the value's end the marks stay on the key's line, where `wide`
  // counts the bytes that are no characters of their own.
  std::uint32_t wide = 0;
  ScalarStyle keyStyle = ScalarStyle::Plain;
  std::uint64_t keyEnd, colon;
  if constexpr (quotedKey) {
    // A quoted key may have blanks before its ':'.
    const LineRun run = quotedLineEnd(key.offset);
    if (run.end == failed) return false;
    keyEnd = run.end;
    wide = run.wide;
    keyStyle = quotedStyle(first);
    colon = pastBlanks(keyEnd);
  } else {
    // A key that starts with an ordinary byte needs no further look.
    if ((chars::classOf(first) & chars::plainStartStops) || first == '.') {
      // The mark as passed in, which the quoted key's read puts into `line` itself.
      if (first == '\'' || first == '"') return readQuotedKeyLine(keyMark, indent, line);
      const std::size_t ahead = key.offset - mark_.offset;
      if (!startsPlain(ahead, false) || (key.column == 0 && atDocumentIndicator(ahead))) return false;
    }
    colon = keyEnd = plainRunEnd(key.offset, wide);
  }
  const std::uint32_t keyWide = wide;
  // Only a key of more bytes than the length allows may be too long.
  if (colon + 1 >= size || text[colon] != ':' || text[colon + 1] != ' ' ||
      (colon - key.offset > maxSimpleKeyLength && colon - key.offset - keyWide > maxSimpleKeyLength))
    return false;
  // After a simple key's ':' no key may start, and tabs are blanks.
  const std::uint64_t value = pastBlanks(colon + 2);
  if (value >= size) return false;
  const std::uint64_t valueEnd = lineValueEnd(value, wide, line);
  if (valueEnd == failed) return false;

  // The value ends at the end, or at a line break after which the next
  // content is indented no deeper than the key; comments on the way are
  // passed, or where they cannot be, end the line.
  const Gap gap = pastGap(text, valueEnd, size, false);
  Mark next;
  gap.place(next, key, wide);
  if (gap.end < size && text[gap.end] != '#' &&
      (!gap.breaks || (chars::classOf(text[gap.end]) & (chars::blank | chars::lineEnd)) ||
       static_cast<std::int64_t>(next.column) > indent))
    return false;
  line.next = next;
  line.keyEnd = static_cast<std::uint32_t>(keyEnd);
  line.value = static_cast<std::uint32_t>(value);
  line.valueEnd = static_cast<std::uint32_t>(valueEnd);
  line.keyWide = keyWide;
  line.valueWide = wide;
  line.keyStyle = keyStyle;
  line.broke = gap.breaks != 0;
  line.keyText = lineScalarText(key.offset, keyEnd, keyStyle);
  return true;
}

[[gnu::always_inline]] inline void Scanner::passLineEntry(const LineEntry& line, bool opens) {
  // The key's simple key as its ':' left it; the value could start none.
  // Each caller found nothing queued, so the next token's number is parsed_.
  simpleKeys_.back() = {false, !opens, true, false, parsed_, line.key};
  mark_ = line.next;
  simpleKeyAllowed_ = line.broke;
}

bool Scanner::scanSimpleEntry(LineEntry& line) {
  return head_ == tokens_.size() && atPlainState(false) && scanFollowingEntry(line);
}

bool Scanner::scanFollowingEntry(LineEntry& line) {
  // A line read leaves the scanner's state as it found it but for whether a
  // key may start, which only a break allows. The column first: it is what
  // ends a run of lines.
  if (static_cast<std::int64_t>(mark_.column) != indent_ || !simpleKeyAllowed_ ||
      !readLineEntry(mark_, indent_, line))
    return false;
  passLineEntry(line, false);
  return true;
}

[[gnu::always_inline]] inline bool Scanner::readItemLine(const Mark& afterDash, std::int64_t indent, LineEntry& line) const {
  const std::uint64_t i = pastSpaces(afterDash.offset);
  const Mark key = asciiAt(afterDash, static_cast<std::uint32_t>(i));
  // Mostly the key: no byte above '#' ends the line.
  if (i < size_ && text_[i] <= '#' &&
      (text_[i] == '\n' || text_[i] == '\r' || (text_[i] == '#' && i != afterDash.offset)))
    return readItemBelow(key, indent, line);
  return i != afterDash.offset && static_cast<std::int64_t>(key.column) > indent &&
         readLineEntry(key, key.column, line);
}

[[gnu::noinline]] bool Scanner::readItemBelow(const Mark& rest, std::int64_t indent, LineEntry& line) const {
  const Gap gap = pastGap(reinterpret_cast<const unsigned char*>(text_), rest.offset, size_, false);
  const Mark key = gap.from(rest);
  return gap.breaks && static_cast<std::int64_t>(key.column) > indent && readLineEntry(key, key.column, line);
}

bool Scanner::scanSimpleItem(LineEntry& line) {
  if (!atLoneBlockEntry() || !readItemLine(mark_, indent_, line)) return false;
  skip();
  pushIndent(line.key.column);  // fits, as checked
  passLineEntry(line, true);
  return true;
}

bool Scanner::scanNextItem(LineEntry& line) {
  // A "-" that ends the mapping at hand, one level in (each level is
  // indented deeper than the one it stands in), and continues the sequence
  // it stands in: BLOCK-END, BLOCK-ENTRY, then the item's line, which
  // readItemLine() finds only after a blank or a line's end.
  if (head_ != tokens_.size() || !atPlainState(false) || indents_.empty() ||
      indents_.back() != static_cast<std::int64_t>(mark_.column) || !check('-') ||
      !readItemLine(pastAscii(mark_), indents_.back(), line))
    return false;
  line.mappingEnd = mark_;
  // The item's mapping ends and the next item's opens in its place.
  indent_ = static_cast<std::int64_t>(line.key.column);
  passLineEntry(line, true);
  return true;
}

bool Scanner::scanNestedEntry(Mark& dash) {
  if (!atLoneBlockEntry()) return false;
  const std::uint64_t i = pastSpaces(mark_.offset);
  if (i == mark_.offset || i + 1 >= size_ || text_[i] != '-' || text_[i + 1] != ' ') return false;
  // Deeper than the head's "-", so it opens a sequence; the key the head
  // removed leaves none to remove.
  dash = asciiAt(mark_, static_cast<std::uint32_t>(i));
  pushIndent(dash.column);  // fits, as checked
  tokens_[head_].start = dash;
  tokens_[head_].end = mark_ = pastAscii(dash);
  return true;
}

}  // namespace yaml
