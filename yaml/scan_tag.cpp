// Scanning of directives, anchors, aliases and tags.
#include <array>

#include "yaml/chars.h"
#include "yaml/scanner.h"

namespace yaml {

bool Scanner::scanDirective(Token& token) {
  const Mark start = mark_;
  advance();  // '%'
  const std::uint64_t from = mark_.offset;
  if (!skipAlphanumerics()) return false;
  if (mark_.offset == from) return fail("could not find expected directive name", start);
  if (!isBlankZ()) return fail("found unexpected non-alphabetical character", start);
  const std::string_view name(text_ + from, static_cast<std::size_t>(mark_.offset - from));
  const bool version = name == "YAML";
  if (!version && name != "TAG") return fail("found unknown directive name", start);
  if (!need(1) || !skipBlanks(true)) return false;
  if (version) {
    if (!scanVersionNumber(start, token.major)) return false;
    if (!check('.')) return fail("did not find expected digit or '.' character", start);
    advance();
    if (!scanVersionNumber(start, token.minor)) return false;
  } else {
    if (!scanTagHandle(true, start, token.value) || !need(1)) return false;
    if (!isBlank()) return fail("did not find expected whitespace", start);
    if (!skipBlanks(true) || !scanTagUri({}, start, token.suffix) || !need(1)) return false;
    if (!isBlankZ()) return fail("did not find expected whitespace or line break", start);
  }
  make(token, version ? TokenType::VersionDirective : TokenType::TagDirective, start, mark_);
  return skipLineEnd(start);
}

// Past the letters, digits, "_" and "-" from here: the characters of a
// directive's name, an anchor's and a tag handle's.
bool Scanner::skipAlphanumerics() {
  if (!need(1)) return false;
  while (chars::isAlpha(at())) {
    advance();
    if (!need(1)) return false;
  }
  return true;
}

bool Scanner::scanVersionNumber(const Mark& start, std::uint8_t& number) {
  constexpr int maxLength = 2;
  number = 0;
  int length = 0;
  if (!need(1)) return false;
  while (chars::isDigit(at())) {
    if (++length > maxLength) return fail("found extremely long version number", start);
    number = static_cast<std::uint8_t>(number * 10 + (at() - '0'));
    advance();
    if (!need(1)) return false;
  }
  if (length == 0) return fail("did not find expected version number", start);
  return true;
}

bool Scanner::scanAnchor(TokenType type, Token& token) {
  const Mark start = mark_;
  advance();  // '*' or '&'
  const std::uint64_t from = mark_.offset;
  if (!skipAlphanumerics()) return false;
  const unsigned char c = at();
  const bool ends = isBlankZ() || c == '?' || c == ':' || c == ',' || c == ']' || c == '}' ||
                    c == '%' || c == '@' || c == '`';
  if (mark_.offset == from || !ends)
    return fail("did not find expected alphabetic or numeric character", start);
  make(token, type, start, mark_);
  token.value = std::string_view(text_ + from, static_cast<std::size_t>(mark_.offset - from));
  return true;
}

bool Scanner::scanTag(Token& token) {
  const Mark start = mark_;
  if (!need(2)) return false;
  if (check('<', 1)) {
    // Verbatim: !<uri>; the new token's handle stays empty.
    advance();
    advance();
    if (!scanTagUri({}, start, token.suffix)) return false;
    if (!check('>')) return fail("did not find the expected '>'", start);
    advance();
  } else {
    std::string_view handle;
    if (!scanTagHandle(false, start, handle)) return false;
    // A handle starts with "!"; a named or the secondary one ends with one too.
    const bool named = handle.size() > 1 && handle.back() == '!';
    // Otherwise no handle after all but the URI's start: "!suffix", or "!" alone, which has none.
    if (!scanTagUri(named ? std::string_view() : handle, start, token.suffix)) return false;
    if (named) token.value = handle;
    else if (token.suffix.empty()) token.suffix = "!";
    else token.value = "!";
  }
  if (!need(1)) return false;
  if (!isBlankZ()) return fail("did not find expected whitespace or line break", start);
  make(token, TokenType::Tag, start, mark_);
  return true;
}

bool Scanner::scanTagHandle(bool directive, const Mark& start, std::string_view& handle) {
  if (!check('!')) return fail("did not find expected '!'", start);
  const std::uint64_t from = mark_.offset;
  advance();
  if (!skipAlphanumerics()) return false;
  if (check('!')) {
    advance();
  } else if (directive && mark_.offset - from != 1) {
    return fail("did not find expected '!'", start);
  }
  handle = std::string_view(text_ + from, static_cast<std::size_t>(mark_.offset - from));
  return true;
}

namespace {
// What a tag's URI may hold besides letters, digits, "_" and "-", as a table:
// a search of the list for each character would cost a tag of many characters.
constexpr auto uriMarks = [] {
  std::array<bool, 256> marks{};
  for (const char c : std::string_view(";/?:@&=+$,.!~*'()[]%")) marks[static_cast<unsigned char>(c)] = true;
  return marks;
}();
}  // namespace

// `head` is what scanTagHandle read of a tag that had no handle after all;
// its leading "!" is not part of the URI.
bool Scanner::scanTagUri(std::string_view head, const Mark& start, std::string_view& uri) {
  // The URI is the text itself unless an escape makes it a copy.
  const std::uint64_t from = head.empty() ? mark_.offset : mark_.offset - head.size() + 1;
  bool copied = false;
  if (!need(1)) return false;
  while (chars::isAlpha(at()) || uriMarks[at()]) {
    if (check('%')) {
      if (!copied) {
        value_.assign(text_ + from, mark_.offset - from);
        copied = true;
      }
      if (!scanUriEscapes(start, value_)) return false;
    } else {
      if (copied) value_ += static_cast<char>(at());
      advance();
    }
    if (!need(1)) return false;
  }
  if (head.empty() && mark_.offset == from) return fail("did not find expected tag URI", start);
  uri = copied ? keep(value_) : std::string_view(text_ + from, mark_.offset - from);
  return true;
}

bool Scanner::scanUriEscapes(const Mark& start, std::string& out) {
  std::size_t width = 0;
  do {
    if (!need(3)) return false;
    if (!(check('%') && chars::isHex(at(1)) && chars::isHex(at(2))))
      return fail("did not find URI escaped octet", start);
    const auto octet = static_cast<unsigned char>((chars::hexValue(at(1)) << 4) + chars::hexValue(at(2)));
    if (width == 0) {
      width = chars::width(octet);
      // width() takes a byte that starts no character for one of its own.
      if (width == 1 && octet >= 0x80) return fail("found an incorrect leading UTF-8 octet", start);
    } else if ((octet & 0xC0) != 0x80) {
      return fail("found an incorrect trailing UTF-8 octet", start);
    }
    out += static_cast<char>(octet);
    for (int k = 0; k < 3; ++k) advance();  // "%XX"
  } while (--width);
  return true;
}

}  // namespace yaml
