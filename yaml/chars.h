// Character classes of the scanner over UTF-8 text, past whose end every byte reads as NUL; UTF-8 encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yaml::chars {

// Bytes of a UTF-8 character from its first byte; 1 for NUL past the end, or a byte that starts none.
inline std::size_t width(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
}

// What a byte may be to the scanner, as bits of one table: every scan that
// stops at some bytes stops where its mask meets the byte's class.
enum Class : std::uint8_t {
  // NUL, CR, LF, and the first bytes of NEL, LS and PS (0xC2, 0xE2), which
  // are breaks only with the bytes that follow: what may end a line.
  lineEnd = 1 << 0,
  blank = 1 << 1,          // space, tab
  colon = 1 << 2,          // ':'
  flowIndicator = 1 << 3,  // ',', '?', '[', ']', '{', '}': end a plain scalar in flow context
  singleQuote = 1 << 4,    // '\''
  doubleQuoted = 1 << 5,   // '"', '\\': end a run of a double-quoted scalar
  // A byte that starts no plain scalar without a look at what follows: every
  // indicator.
  indicator = 1 << 6,
  continuation = 1 << 7,  // 0x80 to 0xBF: inside a character, never counted as one
};

struct ClassTable {
  std::uint8_t of[256] = {};
  constexpr ClassTable() {
    for (unsigned char c : {'\0', '\r', '\n', '\xC2', '\xE2'}) of[c] |= lineEnd;
    for (unsigned char c : {' ', '\t'}) of[c] |= blank;
    of[static_cast<unsigned char>(':')] |= colon;
    for (unsigned char c : {',', '?', '[', ']', '{', '}'}) of[c] |= flowIndicator;
    of[static_cast<unsigned char>('\'')] |= singleQuote;
    for (unsigned char c : {'"', '\\'}) of[c] |= doubleQuoted;
    for (unsigned char c : {'-', '?', ':', ',', '[', ']', '{', '}', '#', '&', '*', '!', '|', '>', '\'',
                            '"', '%', '@', '`'})
      of[c] |= indicator;
    for (int c = 0x80; c < 0xC0; ++c) of[c] |= continuation;
  }
};
inline constexpr ClassTable classes;

inline std::uint8_t classOf(unsigned char c) { return classes.of[c]; }

// Past the bytes from `i` up to `size` whose class meets none of `stops`.
// Four at a look where four are left, which share the test of the end: the
// runs of a line are mostly a few bytes long.
[[gnu::always_inline]] inline std::uint64_t pastRun(const unsigned char* text, std::uint64_t i, std::uint64_t size,
                                                    std::uint8_t stops) {
  for (; i + 4 <= size; i += 4) {
    if (classOf(text[i]) & stops) return i;
    if (classOf(text[i + 1]) & stops) return i + 1;
    if (classOf(text[i + 2]) & stops) return i + 2;
    if (classOf(text[i + 3]) & stops) return i + 3;
  }
  while (i < size && !(classOf(text[i]) & stops)) ++i;
  return i;
}

// Stops of the scans that take runs of characters at once.
inline constexpr std::uint8_t plainBlockStops = lineEnd | blank | colon;
inline constexpr std::uint8_t plainFlowStops = plainBlockStops | flowIndicator;
inline constexpr std::uint8_t singleQuotedStops = lineEnd | blank | singleQuote;
inline constexpr std::uint8_t doubleQuotedStops = lineEnd | blank | doubleQuoted;
inline constexpr std::uint8_t commentStops = lineEnd;
// Bytes that start a plain scalar wherever they stand, with no look further.
inline constexpr std::uint8_t plainStartStops = lineEnd | blank | indicator;

inline bool isAlpha(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '-';
}
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isHex(unsigned char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
inline int hexValue(unsigned char c) {
  return c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
}

// Appends the UTF-8 bytes of a code point to `out`, a string or a vector of char.
template <class Bytes>
void appendUtf8(Bytes& out, std::uint32_t value) {
  if (value <= 0x7F) {
    out.push_back(static_cast<char>(value));
    return;
  }
  // The lead byte's high bits count the bytes; each byte after it holds six bits.
  constexpr std::uint32_t leads[] = {0, 0xC0, 0xE0, 0xF0};
  const int continuations = value <= 0x7FF ? 1 : value <= 0xFFFF ? 2 : 3;
  out.push_back(static_cast<char>(leads[continuations] | (value >> (6 * continuations))));
  for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6)
    out.push_back(static_cast<char>(0x80 | ((value >> shift) & 0x3F)));
}

}  // namespace yaml::chars
