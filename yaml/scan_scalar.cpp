// Scanning of scalars: plain, single- and double-quoted, literal and folded.
#include <algorithm>

#include "yaml/chars.h"
#include "yaml/scanner.h"

namespace yaml {

// Line folding of the breaks kept into value_: a lone line break becomes a
// space, more of them stay as the breaks after the first. Where the lines do
// not `join` (a literal block scalar, a line that starts with blanks), every
// break stays.
void Scanner::fold(bool join) {
  if (!join || !leadingBreak_.starts_with('\n'))
    value_ += leadingBreak_;
  else if (trailingBreaks_.empty())
    value_ += ' ';
  value_ += trailingBreaks_;
  leadingBreak_.clear();
  trailingBreaks_.clear();
}

// A line break in a run of blanks, whose blanks it drops: the first is kept apart, for
// folding, in leadingBreak_, which the scalar's start or the last fold() left empty.
void Scanner::takeBreak(bool& leadingBlanks) {
  whitespace_.clear();
  copyLine(leadingBlanks ? trailingBreaks_ : leadingBreak_);
  leadingBlanks = true;
}

bool Scanner::scanBlockScalar(bool literal, Token& token) {
  const Mark start = mark_;
  advance();  // '|' or '>'
  // The chomping and indentation indicators, in either order.
  int chomping = 0;  // -1 strip, +1 keep
  std::int64_t indent = 0;  // 0 until the indicator, or else the first lines, give it
  for (;;) {
    if (!need(1)) return false;
    if (chomping == 0 && (check('+') || check('-'))) {
      chomping = check('+') ? 1 : -1;
    } else if (indent == 0 && chars::isDigit(at())) {
      if (check('0')) return fail("found an indentation indicator equal to 0", start);
      indent = std::max<std::int64_t>(indent_, 0) + (at() - '0');
    } else {
      break;
    }
    advance();
  }
  if (!skipLineEnd(start)) return false;
  Mark end = mark_;

  clearScratch();
  if (!scanBlockScalarBreaks(indent, start, end) || !need(1)) return false;
  bool leadingBlank = false;
  while (static_cast<std::int64_t>(mark_.column) == indent && !isZ()) {
    const bool trailingBlank = isBlank();
    fold(!literal && !leadingBlank && !trailingBlank);
    leadingBlank = trailingBlank;
    while (!isBreakZ()) {
      copy(value_);
      if (!need(1)) return false;
    }
    if (!need(2)) return false;
    copyLine(leadingBreak_);
    if (!scanBlockScalarBreaks(indent, start, end)) return false;
  }
  if (chomping != -1) value_ += leadingBreak_;
  if (chomping == 1) value_ += trailingBreaks_;

  make(token, TokenType::Scalar, start, end);
  token.style = literal ? ScalarStyle::Literal : ScalarStyle::Folded;
  token.value = keep(value_);
  return true;
}

// Eats the indentation and the empty lines before a line of content, their
// breaks into trailingBreaks_, working out the indentation from the first
// lines when no indicator gave it.
bool Scanner::scanBlockScalarBreaks(std::int64_t& indent, const Mark& start, Mark& end) {
  std::int64_t maxIndent = 0;
  end = mark_;
  for (;;) {
    if (!need(1)) return false;
    while (indent == 0 || static_cast<std::int64_t>(mark_.column) < indent) {
      if (check('\t')) return fail("found a tab character where an indentation space is expected", start);
      if (!check(' ')) break;
      advance();
      if (!need(1)) return false;
    }
    maxIndent = std::max(maxIndent, static_cast<std::int64_t>(mark_.column));
    if (!isBreak()) break;
    if (!need(2)) return false;
    copyLine(trailingBreaks_);
    end = mark_;
  }
  if (indent == 0) indent = std::max({maxIndent, indent_ + 1, std::int64_t{1}});
  return true;
}

bool Scanner::scanFlowScalar(bool single, Token& token) {
  const Mark start = mark_;
  advance();  // the opening quote
  const char quote = single ? '\'' : '"';
  // The value is the text itself until an escape or a line break makes it a copy.
  const std::uint64_t from = mark_.offset;
  bool copied = false;
  clearScratch();
  auto startCopy = [&] {
    if (!copied) {
      value_.assign(text_ + from, mark_.offset - from);
      copied = true;
    }
  };
  for (;;) {
    if (!need(4)) return false;
    if (atDocumentIndicator()) return fail("found unexpected document indicator", start);
    if (isZ()) return fail("found unexpected end of stream", start);
    bool leadingBlanks = false;
    while (!isBlankZ()) {
      // Most characters need no look: a run of them is taken at once.
      if (quiet()) {
        const std::uint64_t run = mark_.offset;
        if (takeRun(single ? chars::singleQuotedStops : chars::doubleQuotedStops) != 0) {
          if (copied) value_.append(text_ + run, mark_.offset - run);
          continue;
        }
      }
      if (single && check('\'') && check('\'', 1)) {
        startCopy();
        value_ += '\'';
        advance();
        advance();
      } else if (check(quote)) {
        break;
      } else if (!single && check('\\')) {
        startCopy();
        if (isBreak(1)) {
          if (!need(3)) return false;
          advance();
          advanceLine();
          leadingBlanks = true;
          break;
        }
        if (!scanEscape(start, value_)) return false;
      } else if (copied) {
        copy(value_);
      } else {
        advance();
      }
      if (!need(2)) return false;
    }
    if (!need(1)) return false;
    if (check(quote)) break;
    while (isBlank() || isBreak()) {
      if (isBlank()) {
        if (!leadingBlanks && copied)
          copy(whitespace_);
        else
          advance();
      } else {
        if (!need(2)) return false;
        // The blanks before a line break are not part of the value.
        if (!leadingBlanks && !copied) {
          startCopy();
          value_.erase(value_.find_last_not_of(" \t") + 1);
        }
        takeBreak(leadingBlanks);
      }
      if (!need(1)) return false;
    }
    if (leadingBlanks) {
      fold();
    } else if (copied) {
      value_ += whitespace_;
      whitespace_.clear();
    }
  }
  token.value = copied ? keep(value_) : std::string_view(text_ + from, mark_.offset - from);
  advance();  // the closing quote
  make(token, TokenType::Scalar, start, mark_);
  token.style = single ? ScalarStyle::SingleQuoted : ScalarStyle::DoubleQuoted;
  return true;
}

bool Scanner::scanEscape(const Mark& start, std::string& out) {
  std::size_t codeLength = 0;
  switch (at(1)) {
    case '0': out += '\0'; break;
    case 'a': out += '\x07'; break;
    case 'b': out += '\x08'; break;
    case 't':
    case '\t': out += '\x09'; break;
    case 'n': out += '\x0A'; break;
    case 'v': out += '\x0B'; break;
    case 'f': out += '\x0C'; break;
    case 'r': out += '\x0D'; break;
    case 'e': out += '\x1B'; break;
    case ' ': out += ' '; break;
    case '"': out += '"'; break;
    case '\'': out += '\''; break;
    case '\\': out += '\\'; break;
    case 'N': out += "\xC2\x85"; break;
    case '_': out += "\xC2\xA0"; break;
    case 'L': out += "\xE2\x80\xA8"; break;
    case 'P': out += "\xE2\x80\xA9"; break;
    case 'x': codeLength = 2; break;
    case 'u': codeLength = 4; break;
    case 'U': codeLength = 8; break;
    default:
      return fail("found unknown escape character", start);
  }
  advance();
  advance();
  if (codeLength == 0) return true;
  if (!need(codeLength)) return false;
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < codeLength; ++k) {
    if (!chars::isHex(at(k))) return fail("did not find expected hexdecimal number", start);
    value = (value << 4) + static_cast<std::uint32_t>(chars::hexValue(at(k)));
  }
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return fail("found invalid Unicode character escape code", start);
  chars::appendUtf8(out, value);
  for (std::size_t k = 0; k < codeLength; ++k) advance();
  return true;
}

bool Scanner::scanPlainScalar(Token& token) {
  const Mark start = mark_;
  Mark end = mark_;
  const std::int64_t indent = indent_ + 1;
  // The value is the text itself until a line break folds it into a copy, never empty, in value_.
  clearScratch();
  bool leadingBlanks = false;
  for (;;) {
    if (!need(4)) return false;
    if (atDocumentIndicator() || check('#')) break;
    while (!isBlankZ()) {
      // Most characters need no look: a run of them is taken at once.
      if (!leadingBlanks && whitespace_.empty() && quiet()) {
        const std::uint64_t run = mark_.offset;
        if (takeRun(flowLevel_ > 0 ? chars::plainFlowStops : chars::plainBlockStops) != 0) {
          if (!value_.empty()) value_.append(text_ + run, mark_.offset - run);
          end = mark_;
          continue;
        }
      }
      const unsigned char c = at();
      if ((c == ':' && isBlankZ(1)) || (flowLevel_ > 0 && (chars::classOf(c) & chars::flowIndicator))) break;
      if (leadingBlanks) {
        if (value_.empty()) value_.assign(text_ + start.offset, end.offset - start.offset);
        fold();
        leadingBlanks = false;
      } else if (!whitespace_.empty()) {
        value_ += whitespace_;
        whitespace_.clear();
      }
      if (!value_.empty())
        copy(value_);
      else
        advance();
      end = mark_;
      if (!need(2)) return false;
    }
    if (!(isBlank() || isBreak())) break;
    while (isBlank() || isBreak()) {
      if (isBlank()) {
        if (leadingBlanks && static_cast<std::int64_t>(mark_.column) < indent && check('\t'))
          return fail("found a tab character that violates indentation", start);
        if (!leadingBlanks && !value_.empty())
          copy(whitespace_);
        else if (quiet() && check(' '))
          skipBlanks(false);  // the spaces at once
        else
          advance();
      } else {
        if (!need(2)) return false;
        takeBreak(leadingBlanks);
      }
      if (!need(1)) return false;
    }
    if (flowLevel_ == 0 && static_cast<std::int64_t>(mark_.column) < indent) break;
  }
  make(token, TokenType::Scalar, start, end);
  token.style = ScalarStyle::Plain;
  token.value = value_.empty() ? std::string_view(text_ + start.offset, end.offset - start.offset)
                               : keep(value_);
  if (leadingBlanks) simpleKeyAllowed_ = true;
  return true;
}

}  // namespace yaml
