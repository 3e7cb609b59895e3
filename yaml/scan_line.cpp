// A block mapping's line "key: value", both plain, read in one step.
// A line is read so only where every check of the token-by-token scan is
// known to pass: it yields the same scalars with the same marks, and leaves
// the scanner as those tokens would. The general fetch makes the line's
// tokens from it; the parser's block states take it whole.
#include "yaml/scanner.h"

namespace yaml {

bool Scanner::plainGoesOn(std::uint64_t i, std::uint32_t& wide) const {
  const unsigned char c = static_cast<unsigned char>(text_[i]);
  if (chars::classOf(c) & chars::continuation) {
    ++wide;
    return true;
  }
  // A ':' before a non-blank goes on, as does the first byte of a character that is no break.
  const std::size_t ahead = i - mark_.offset;
  return c == ':' ? !isBlankZ(ahead + 1) : c >= 0x80 && !isBreakZ(ahead);
}

bool Scanner::readPlainLine(const Mark& key, std::int64_t indent, PlainLine& line) const {
  const auto* text = reinterpret_cast<const unsigned char*>(text_);
  const std::uint64_t size = size_;
  const std::size_t keyAhead = key.offset - mark_.offset;
  if (!startsPlainInBlock(keyAhead) || (key.column == 0 && atDocumentIndicator(keyAhead))) return false;
  // Up to the value's end the marks stay on the key's line, where `wide`
  // counts the bytes that are no characters of their own.
  std::uint32_t wide = 0;
  auto runEnd = [&](std::uint64_t i) {
    for (;; ++i) {
      while (i < size && !(chars::classOf(text[i]) & (chars::plainBlockStops | chars::continuation))) ++i;
      if (i + 1 >= size || text[i] == ' ' || text[i] == '\n' || (text[i] == ':' && text[i + 1] == ' ') ||
          !plainGoesOn(i, wide))
        return i;
    }
  };
  const std::uint64_t keyEnd = runEnd(key.offset);
  const std::uint32_t keyWide = wide;
  if (keyEnd + 1 >= size || text[keyEnd] != ':' || text[keyEnd + 1] != ' ' ||
      keyEnd - key.offset - keyWide > maxSimpleKeyLength)
    return false;
  // After a simple key's ':' no key may start, and tabs are blanks.
  std::uint64_t value = keyEnd + 2;
  while (value < size && (text[value] == ' ' || text[value] == '\t')) ++value;
  if (value >= size || ((chars::classOf(text[value]) & chars::plainStartStops) &&
                        !startsPlainInBlock(value - mark_.offset)))
    return false;
  const std::uint64_t valueEnd = runEnd(value);

  // The value ends before a comment, at the end, or at a line break after
  // which the next content is indented no deeper than the key.
  std::uint64_t i = valueEnd;
  while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::uint32_t breaks = 0;
  std::uint64_t lineStart = 0;
  for (;;) {
    if (i < size && text[i] == '\n') {
      ++i;
    } else if (i + 1 < size && text[i] == '\r' && text[i + 1] == '\n') {
      i += 2;
    } else {
      break;
    }
    ++breaks;
    lineStart = i;
    while (i < size && text[i] == ' ') ++i;
  }
  const auto valueColumn = key.column + static_cast<std::uint32_t>(valueEnd - key.offset) - wide;
  // From the value's end on every byte is ASCII.
  const auto passed = static_cast<std::uint32_t>(i - valueEnd);
  const auto column = breaks ? static_cast<std::uint32_t>(i - lineStart) : valueColumn + passed;
  if (i < size && text[i] != '#' &&
      (!breaks || (chars::classOf(text[i]) & (chars::blank | chars::lineEnd)) || column > indent))
    return false;
  auto on = [&](std::uint64_t offset, std::uint32_t wideBefore) {
    const auto characters = static_cast<std::uint32_t>(offset - key.offset) - wideBefore;
    return Mark{static_cast<std::uint32_t>(offset), key.index + characters, key.line, key.column + characters};
  };
  line.key = key;
  line.keyEnd = on(keyEnd, keyWide);
  line.value = on(value, keyWide);
  line.valueEnd = on(valueEnd, wide);
  line.next = {static_cast<std::uint32_t>(i), line.valueEnd.index + passed, key.line + breaks, column};
  line.broke = breaks != 0;
  line.text = text_;
  return true;
}

void Scanner::passPlainLine(const PlainLine& line, bool opens) {
  if (opens) pushIndent(line.key.column);  // fits, as the callers check
  // The key's simple key as its ':' left it; the value could start none.
  simpleKeys_.back() = {false, !opens, true, false, nextTokenNumber(), line.key};
  mark_ = line.next;
  simpleKeyAllowed_ = line.broke;
}

bool Scanner::atPlainBlockState() const {
  const SimpleKey& last = simpleKeys_.back();
  return !failed_ && !problemAfterRelease_ && flowLevel_ == 0 && quiet() && !releasePending_ && simpleKeyAllowed_ &&
         !byteOrderMarkFirst_ && !(last.possible && last.required);
}

bool Scanner::fetchPlainLine() {
  const bool opens = opensIndent(mark_.column);
  PlainLine line;
  if (!atPlainBlockState() || (opens && !indentFits()) ||
      !readPlainLine(mark_, opens ? mark_.column : indent_, line))
    return false;
  passPlainLine(line, opens);
  Token* token = room(opens ? 5 : 4);
  if (opens) make(*token++, TokenType::BlockMappingStart, line.key, line.key);
  make(*token++, TokenType::Key, line.key, line.key);
  make(*token++, TokenType::Scalar, line.key, line.keyEnd).value = line.keyText();
  make(*token++, TokenType::Value, line.keyEnd, asciiAt(line.keyEnd, line.keyEnd.offset + 1));
  make(*token, TokenType::Scalar, line.value, line.valueEnd).value = line.valueText();
  return true;
}

bool Scanner::scanSimpleEntry(PlainLine& line) {
  if (head_ != tokens_.size() || !atPlainBlockState() || static_cast<std::int64_t>(mark_.column) != indent_ ||
      !readPlainLine(mark_, indent_, line))
    return false;
  passPlainLine(line, false);
  return true;
}

bool Scanner::readItemLine(const Mark& afterDash, std::int64_t indent, PlainLine& line) const {
  std::uint64_t i = afterDash.offset;
  while (i < size_ && text_[i] == ' ') ++i;
  const Mark key = asciiAt(afterDash, static_cast<std::uint32_t>(i));
  return i != afterDash.offset && static_cast<std::int64_t>(key.column) > indent &&
         readPlainLine(key, key.column, line);
}

bool Scanner::scanSimpleItem(PlainLine& line) {
  // The "-" is the head, peeked and alone in the queue.
  if (!tokenAvailable_ || head_ + 1 != tokens_.size() || tokens_[head_].type != TokenType::BlockEntry ||
      !atPlainBlockState() || !indentFits() || !readItemLine(mark_, indent_, line))
    return false;
  skip();
  passPlainLine(line, true);
  return true;
}

bool Scanner::scanNextItem(PlainLine& line) {
  // A "- " that ends the mapping at hand, one level in (each level is
  // indented deeper than the one it stands in), and continues the sequence
  // it stands in: BLOCK-END, BLOCK-ENTRY, then the item's line.
  if (head_ != tokens_.size() || !atPlainBlockState() || indents_.empty() ||
      indents_.back() != static_cast<std::int64_t>(mark_.column) || !check('-') || !check(' ', 1) ||
      !readItemLine(asciiAt(mark_, mark_.offset + 1), indents_.back(), line))
    return false;
  line.mappingEnd = mark_;
  indent_ = indents_.back();
  indents_.pop_back();
  passPlainLine(line, true);
  return true;
}

}  // namespace yaml
