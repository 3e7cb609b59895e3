// An item's flow mapping on one line, "- {key: value, ...}" with scalars that need no copy, read in one step.
// The mapping is read so only where every check of the token-by-token scan
// is known to pass: it yields the same scalars with the same marks, and
// leaves the scanner as its tokens would. The parser's block sequence takes
// it whole.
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
  if (!readFlowEntries(item)) return false;
  // With nothing but blanks and a comment after it on its line, the mapping
  // is no simple key: no ':' can follow it there.
  const std::uint64_t rest = pastBlanks(item.close.offset + 1);
  if (rest < size_ && text_[rest] != '#' && text_[rest] != '\n' &&
      !(text_[rest] == '\r' && rest + 1 < size_ && text_[rest + 1] == '\n'))
    return false;
  skip();
  // As past the "}", once its line is left: its key given up, none allowed.
  simpleKeys_.back() = {false, false, true, false, nextTokenNumber(), item.open};
  simpleKeyAllowed_ = false;
  mark_ = pastAscii(item.close);
  return true;
}

}  // namespace yaml
