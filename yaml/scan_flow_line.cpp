// A flow mapping, "{key: value, ...}" with scalars that need no copy, read in one step.
// The mapping is read so only where every check of the token-by-token scan
// is known to pass: it yields the same scalars with the same marks, and
// leaves the scanner as its tokens would. The parser takes it whole as an
// item of a block sequence, "- {...}", or as an entry of a flow sequence.
#include "yaml/gap.h"
#include "yaml/scanner.h"

namespace yaml {

inline bool Scanner::endsFlowPlain(std::uint64_t i) const {
  const unsigned char c = static_cast<unsigned char>(text_[i]);
  return (chars::classOf(c) & chars::flowIndicator) ||
         (c == ':' && ((i + 1 < size_ && text_[i + 1] == ' ') || isBlankZ(i + 1 - mark_.offset)));
}

inline std::uint64_t Scanner::flowPlainEnd(std::uint64_t i, std::uint32_t& wide) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  for (;;) {
    i = chars::pastRun(text, i, size_, chars::plainFlowStops | chars::continuation);
    if (i >= size_) return failed;
    const unsigned char c = text[i];
    const std::uint8_t kind = chars::classOf(c);
    if (kind & chars::continuation) {
      ++wide;
      ++i;
    } else if (kind & chars::blank) {
      // Blanks belong to the scalar when more of it follows them on the line.
      const std::uint64_t next = pastBlanks(i);
      if (next >= size_) return failed;
      const unsigned char after = text[next];
      if (after == '#' || after == '\n' || after == '\r' || endsFlowPlain(next)) return i;
      if (chars::classOf(after) & chars::lineEnd) return failed;
      i = next;
    } else if (c == '\n' || c == '\r' || endsFlowPlain(i)) {
      return i;
    } else if (c == ':' || (c >= 0x80 && !isBreakZ(i - mark_.offset))) {
      ++i;  // a ':' before a non-blank, or the first byte of a character that is no break
    } else {
      return failed;
    }
  }
}

inline std::uint64_t Scanner::flowScalarEnd(std::uint64_t i, std::uint32_t& wide, ScalarStyle& style) const {
  const unsigned char first = static_cast<unsigned char>(text_[i]);
  if (first == '\'' || first == '"') {
    const LineRun run = quotedLineEnd(i);
    wide += run.wide;
    style = quotedStyle(first);
    return run.end;
  }
  if ((chars::classOf(first) & chars::plainStartStops) && !startsPlain(i - mark_.offset, true)) return failed;
  style = ScalarStyle::Plain;
  return flowPlainEnd(i, wide);
}

bool Scanner::readFlowEntries(FlowItem& item) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  // The entries of the mapping before are written over, not made anew: each
  // field is set below.
  std::size_t count = 0;
  // The marks of a line are taken from `base` on it, where `wide` counts
  // the bytes after it that are no characters of their own.
  Mark base = pastAscii(item.open);
  std::uint32_t wide = 0;
  std::uint64_t i = base.offset;
  // Past the gap at `i`, mostly a blank or none, to the next token.
  const auto passGap = [&](bool afterPlain) {
    i = pastBlanks(i);
    return (i < size_ && text[i] != '#' && text[i] != '\n' && text[i] != '\r') ||
           passFlowLines(i, base, wide, afterPlain);
  };
  for (;;) {
    if (!passGap(false)) return false;
    const std::uint64_t key = i;
    const std::uint32_t keyWide = wide;
    if (count == item.entries.size()) item.entries.emplace_back();
    EntryScalars& entry = item.entries[count++];
    const std::uint64_t keyEnd = flowScalarEnd(key, wide, entry.keyStyle);
    if (keyEnd == failed) return false;
    // The key's ':' is on its line, within a simple key's reach.
    const std::uint64_t colon = pastBlanks(keyEnd);
    if (colon >= size_ || text[colon] != ':' || colon - key - (wide - keyWide) > maxSimpleKeyLength) return false;
    entry.key = onLine(base, key, keyWide);
    entry.keyEnd = onLine(base, keyEnd, wide);
    entry.keyText = lineScalarText(key, keyEnd, entry.keyStyle);
    i = colon + 1;
    if (!passGap(false)) return false;
    entry.value = onLine(base, i, wide);
    const std::uint64_t valueEnd = flowScalarEnd(i, wide, entry.valueStyle);
    if (valueEnd == failed) return false;
    entry.valueEnd = onLine(base, valueEnd, wide);
    entry.valueText = lineScalarText(i, valueEnd, entry.valueStyle);
    i = valueEnd;
    if (!passGap(entry.valueStyle == ScalarStyle::Plain)) return false;
    if (text[i] == '}') {
      item.close = onLine(base, i, wide);
      item.entries.resize(count);
      return true;
    }
    if (text[i] != ',') return false;
    ++i;
  }
}

bool Scanner::passFlowLines(std::uint64_t& i, Mark& base, std::uint32_t& wide, bool afterPlain) const {
  if (afterPlain) {
    // A plain scalar's scan takes the blanks and breaks after it, and stops
    // at a tab that indents a line less than the block: left to it. (The
    // blanks on the scalar's own line are passed already.)
    for (std::uint64_t j = i; j < size_; ++j) {
      if (text_[j] == '\t') return false;
      if (text_[j] != ' ' && text_[j] != '\n' && text_[j] != '\r') break;
    }
  }
  const Gap gap = pastGap(reinterpret_cast<const unsigned char*>(text_), i, size_, true);
  if (gap.breaks) {
    base = gap.from(onLine(base, i, wide));
    wide = 0;
  }
  i = gap.end;
  // A document marker at a line's start ends the document, in flow context too.
  return i < size_ && !(gap.breaks && base.column == 0 && atDocumentIndicator(i - mark_.offset));
}

bool Scanner::scanFlowItem(FlowItem& item) {
  if (!atLoneBlockEntry()) return false;
  const std::uint64_t i = pastSpaces(mark_.offset);
  if (i == mark_.offset || i >= size_ || text_[i] != '{') return false;
  item.open = asciiAt(mark_, static_cast<std::uint32_t>(i));
  // With nothing but blanks and a comment after it on its line, the mapping
  // is no simple key: no ':' can follow it there.
  if (!readFlowEntries(item) || !endsLine(pastBlanks(item.close.offset + 1), true)) return false;
  skip();
  passFlowMapping(item);
  queueNextItem();
  return true;
}

void Scanner::queueNextItem() {
  // Its fetch would pass the gap, blanks on this line and spaces on the
  // next; the break allows a key; at the sequence's own column no level
  // ends and the "-" opens none; no key is left to remove, as none may
  // follow the "}". A space after the "-" and no "-" after that: no
  // document marker.
  const Gap gap = pastGap(reinterpret_cast<const unsigned char*>(text_), mark_.offset, size_, false);
  if (!gap.breaks || gap.end + 1 >= size_ || text_[gap.end] != '-' || text_[gap.end + 1] != ' ') return;
  const Mark dash = gap.from(mark_);
  if (static_cast<std::int64_t>(dash.column) != indent_) return;
  mark_ = dash;
  simpleKeyAllowed_ = true;
  pushIndicator(TokenType::BlockEntry);
}

bool Scanner::scanFlowEntry(FlowItem& item) {
  // Only a gap lies between the "[" or "," handed out and the "{", which
  // deepens the flow level by one.
  if (head_ != tokens_.size() || !atPlainState(true) || flowLevel_ >= maxDepth) return false;
  const Gap gap = pastGap(reinterpret_cast<const unsigned char*>(text_), mark_.offset, size_, true);
  if (gap.end >= size_ || text_[gap.end] != '{') return false;
  item.open = gap.from(mark_);
  if (!readFlowEntries(item)) return false;
  // Nor can a ':' follow it where the sequence goes on or ends after it.
  const std::uint64_t rest = pastBlanks(item.close.offset + 1);
  if (rest >= size_ || (!endsLine(rest, false) && text_[rest] != ',' && text_[rest] != ']')) return false;
  passFlowMapping(item);
  if (text_[rest] == ',') queueComma(rest);
  return true;
}

void Scanner::queueComma(std::uint64_t comma) {
  // Its fetch would pass the blanks before it on this line, end no level in
  // flow context and remove no key, as the "}" gave its key up.
  mark_ = asciiAt(mark_, static_cast<std::uint32_t>(comma));
  simpleKeyAllowed_ = true;
  pushIndicator(TokenType::FlowEntry);
}

bool Scanner::endsLine(std::uint64_t i, bool atEnd) const {
  if (i >= size_) return atEnd;
  return text_[i] == '#' || text_[i] == '\n' || (text_[i] == '\r' && i + 1 < size_ && text_[i + 1] == '\n');
}

}  // namespace yaml
