// A flow mapping on one line, "{key: value, ...}" with scalars that need no copy, read in one step.
// The mapping is read so only where every check of the token-by-token scan
// is known to pass: it yields the same scalars with the same marks, and
// leaves the scanner as its tokens would. The parser takes it whole as an
// item of a block sequence, "- {...}", or as an entry of a flow sequence.
#include "yaml/gap.h"
#include "yaml/scanner.h"

namespace yaml {

bool Scanner::endsFlowPlain(std::uint64_t i) const {
  const unsigned char c = static_cast<unsigned char>(text_[i]);
  return (chars::classOf(c) & chars::flowIndicator) || (c == ':' && isBlankZ(i + 1 - mark_.offset));
}

std::uint64_t Scanner::flowPlainEnd(std::uint64_t i, std::uint32_t& wide, std::uint64_t& stop) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  for (;;) {
    while (i < size_ && !(chars::classOf(text[i]) & (chars::plainFlowStops | chars::continuation))) ++i;
    if (i >= size_) return failed;
    const unsigned char c = text[i];
    const std::uint8_t kind = chars::classOf(c);
    if (kind & chars::continuation) {
      ++wide;
      ++i;
    } else if (kind & chars::blank) {
      // Blanks belong to the scalar when more of it follows them.
      const std::uint64_t next = pastBlanks(i);
      if (next >= size_ || text[next] == '#' || (chars::classOf(text[next]) & chars::lineEnd)) return failed;
      if (endsFlowPlain(next)) {
        stop = next;
        return i;
      }
      i = next;
    } else if (endsFlowPlain(i)) {
      stop = i;
      return i;
    } else if (c == ':' || (c >= 0x80 && !isBreakZ(i - mark_.offset))) {
      ++i;  // a ':' before a non-blank, or the first byte of a character that is no break
    } else {
      return failed;
    }
  }
}

std::uint64_t Scanner::flowScalarEnd(std::uint64_t i, std::uint32_t& wide, ScalarStyle& style,
                                     std::uint64_t& stop) const {
  if (i >= size_) return failed;
  const unsigned char first = static_cast<unsigned char>(text_[i]);
  if (first == '\'' || first == '"') {
    const std::uint64_t end = quotedLineEnd(i, wide, style);
    if (end == failed) return failed;
    stop = pastBlanks(end);
    return stop < size_ ? end : failed;
  }
  if ((chars::classOf(first) & chars::plainStartStops) && !startsPlain(i - mark_.offset, true)) return failed;
  style = ScalarStyle::Plain;
  return flowPlainEnd(i, wide, stop);
}

bool Scanner::readFlowEntries(FlowItem& item) const {
  // Every mark stays on the line, where `wide` counts the bytes that are no
  // characters of their own.
  const Mark from = pastAscii(item.open);
  item.entries.clear();
  std::uint32_t wide = 0;
  std::uint64_t i = from.offset;
  // One written an entry a line, which breaks after its "{", is left to the
  // token scan at once.
  if (const std::uint64_t first = pastBlanks(i);
      first >= size_ || (chars::classOf(static_cast<unsigned char>(text_[first])) & chars::lineEnd))
    return false;
  for (;;) {
    const std::uint64_t key = pastBlanks(i);
    const std::uint32_t keyWide = wide;
    FlowEntry& entry = item.entries.emplace_back();
    std::uint64_t colon = 0, stop = 0;
    const std::uint64_t keyEnd = flowScalarEnd(key, wide, entry.keyStyle, colon);
    if (keyEnd == failed || text_[colon] != ':') return false;
    const std::uint32_t valueWide = wide;  // blanks and ':' are ASCII
    const std::uint64_t value = pastBlanks(colon + 1);
    const std::uint64_t valueEnd = flowScalarEnd(value, wide, entry.valueStyle, stop);
    if (valueEnd == failed || (text_[stop] != ',' && text_[stop] != '}')) return false;
    entry.key = onLine(from, key, keyWide);
    entry.keyEnd = onLine(from, keyEnd, valueWide);
    entry.value = onLine(from, value, valueWide);
    entry.valueEnd = onLine(from, valueEnd, wide);
    entry.keyText = lineScalarText(key, keyEnd, entry.keyStyle);
    entry.valueText = lineScalarText(value, valueEnd, entry.valueStyle);
    i = stop;
    if (text_[stop] == '}') break;
    ++i;
  }
  // Within a simple key's reach of the "{", the oldest key that may be looked at.
  item.close = onLine(from, i, wide);
  return std::uint64_t{item.open.index} + maxSimpleKeyLength >= item.close.index;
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
  return true;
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
  return true;
}

bool Scanner::endsLine(std::uint64_t i, bool atEnd) const {
  if (i >= size_) return atEnd;
  return text_[i] == '#' || text_[i] == '\n' || (text_[i] == '\r' && i + 1 < size_ && text_[i + 1] == '\n');
}

void Scanner::passFlowMapping(const FlowItem& item) {
  // As past the "}": its key given up, as no ':' follows, and none allowed.
  simpleKeys_.back() = {false, false, true, false, nextTokenNumber(), item.open};
  simpleKeyAllowed_ = false;
  mark_ = pastAscii(item.close);
}

}  // namespace yaml
