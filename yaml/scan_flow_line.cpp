// A flow mapping on one line, "{key: value, ...}" with scalars that need no copy, read in one step.
// The mapping is read so only where every check of the token-by-token scan
// is known to pass: it yields the same tokens with the same marks, and leaves
// the scanner as they would.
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
  if ((chars::classOf(first) & chars::plainStartStops) && !startsPlain(i - mark_.offset)) return failed;
  style = ScalarStyle::Plain;
  return flowPlainEnd(i, wide, stop);
}

bool Scanner::readFlowLine() {
  // Only a mapping opened in block context: the one key that may be looked
  // at inside it, the block level's, is checked below.
  if (flowLevel_ != 1 || !quiet() || releasePending_) return false;
  const SimpleKey& outer = simpleKeys_[simpleKeys_.size() - 2];
  const Mark base = outer.possible ? outer.mark : tokens_.back().start;
  if (base.line != mark_.line) return false;
  const Mark from = mark_;
  const std::size_t queued = tokens_.size();
  // Every mark stays on the line, where `wide` counts the bytes that are no
  // characters of their own.
  auto on = [&](std::uint64_t offset, std::uint32_t wideBefore) {
    const auto characters = static_cast<std::uint32_t>(offset - from.offset) - wideBefore;
    return Mark{static_cast<std::uint32_t>(offset), from.index + characters, from.line, from.column + characters};
  };
  auto giveUp = [&] {
    tokens_.resize(queued);
    return false;
  };
  std::uint32_t wide = 0;
  SimpleKey lastKey{};
  std::uint64_t i = from.offset;
  for (;;) {
    const std::uint64_t key = pastBlanks(i);
    const std::uint32_t keyWide = wide;
    ScalarStyle keyStyle, valueStyle;
    std::uint64_t colon = 0, stop = 0;
    const std::uint64_t keyEnd = flowScalarEnd(key, wide, keyStyle, colon);
    if (keyEnd == failed || text_[colon] != ':') return giveUp();
    const std::uint32_t valueWide = wide;  // blanks and ':' are ASCII
    const std::uint64_t value = pastBlanks(colon + 1);
    const std::uint64_t valueEnd = flowScalarEnd(value, wide, valueStyle, stop);
    if (valueEnd == failed || (text_[stop] != ',' && text_[stop] != '}')) return giveUp();

    // The key's simple key as its ':' left it.
    lastKey = {false, false, true, false, nextTokenNumber(), on(key, keyWide)};
    Token* token = room(text_[stop] == ',' ? 5 : 4);
    make(*token++, TokenType::Key, lastKey.mark, lastKey.mark);
    Token& keyToken = make(*token++, TokenType::Scalar, lastKey.mark, on(keyEnd, valueWide));
    keyToken.value = lineScalarText(key, keyEnd, keyStyle);
    keyToken.style = keyStyle;
    make(*token++, TokenType::Value, on(colon, valueWide), on(colon + 1, valueWide));
    Token& valueToken = make(*token++, TokenType::Scalar, on(value, valueWide), on(valueEnd, wide));
    valueToken.value = lineScalarText(value, valueEnd, valueStyle);
    valueToken.style = valueStyle;
    if (text_[stop] == '}') {
      i = stop;
      break;
    }
    make(*token, TokenType::FlowEntry, on(stop, wide), on(stop + 1, wide));
    i = stop + 1;
  }
  // Within a simple key's reach of the keys that may still be looked at.
  const Mark close = on(i, wide);
  if (std::uint64_t{base.index} + maxSimpleKeyLength < close.index) return giveUp();
  simpleKeys_.back() = lastKey;
  mark_ = close;
  return true;
}

}  // namespace yaml
