// escapeContent: plain ASCII passed eight bytes at a look, the rest decoded byte by byte.
#include "svg/escape.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace svg {
namespace {

// What a byte means where a character begins. pass: an ASCII character copied
// unchanged; lead: the first byte of a possibly valid multi-byte sequence;
// the others index kReplacement (invalid: a byte at which no sequence begins).
enum ByteClass : std::uint8_t { pass, quot, apos, amp, lt, gt, tab, lf, cr, invalid, lead };

constexpr std::string_view kReplacement[] = {
    {}, "&#34;", "&#39;", "&amp;", "&lt;", "&gt;", "&#x9;", "&#xA;", "&#xD;", "\xEF\xBF\xBD",
};

constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0x00; b < 0x20; ++b) t[b] = invalid;  // C0 controls outside XML's Char
  t['\t'] = tab;
  t['\n'] = lf;
  t['\r'] = cr;
  t['"'] = quot;
  t['\''] = apos;
  t['&'] = amp;
  t['<'] = lt;
  t['>'] = gt;
  for (int b = 0x80; b < 0xC2; ++b) t[b] = invalid;  // continuation bytes, overlong C0 C1
  for (int b = 0xC2; b < 0xF5; ++b) t[b] = lead;
  for (int b = 0xF5; b < 0x100; ++b) t[b] = invalid;  // beyond U+10FFFF
  return t;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101;

// The high bit of each byte of `bytes` that is not of class pass. Each byte is
// worked out in its low seven bits, out of which no sum here carries, so every
// byte's bit is exact whatever its neighbours are.
constexpr std::uint64_t notPlain(std::uint64_t bytes) {
  const std::uint64_t ascii = bytes & 0x7F * kOnes;
  // A seven-bit value plus 0x7F has its high bit set when the value is not zero.
  const auto nonzero = [](std::uint64_t v) { return v + 0x7F * kOnes; };
  const std::uint64_t from20 = ascii + 0x60 * kOnes;
  const std::uint64_t noQuote = nonzero(ascii ^ 0x22 * kOnes);
  const std::uint64_t noAmpOrApos = nonzero((ascii & 0x7E * kOnes) ^ 0x26 * kOnes);  // 26 27
  const std::uint64_t noLtOrGt = nonzero((ascii & 0x7D * kOnes) ^ 0x3C * kOnes);     // 3C 3E
  const std::uint64_t plainIfAscii = from20 & noQuote & noAmpOrApos & noLtOrGt;
  return (bytes | ~plainIfAscii) & 0x80 * kOnes;  // from 0x80 on, or not plain
}

static_assert(
    [] {
      const auto mark = [](std::uint64_t b) { return kClass[b] != pass ? std::uint64_t{0x80} : 0; };
      for (std::uint64_t b = 0; b < 256; ++b) {
        for (const std::uint64_t others : {0x00, 0xFF, 0x61}) {  // control, high, 'a'
          for (int at = 0; at < 64; at += 8) {
            const std::uint64_t place = std::uint64_t{0xFF} << at;
            const std::uint64_t bytes = (others * kOnes & ~place) | b << at;
            const std::uint64_t marks = (mark(others) * kOnes & ~place) | mark(b) << at;
            if (notPlain(bytes) != marks) return false;
          }
        }
      }
      return true;
    }(),
    "notPlain marks exactly the bytes that kClass does not pass, wherever they stand");

// Past the bytes of class pass from `i`. Where the machine reads words lowest
// byte first, a text of eight bytes or more is looked at eight bytes at a time,
// its last few as the top of its last eight.
inline std::size_t pastPlain(const unsigned char* s, std::size_t i, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      std::uint64_t bytes;
      for (; i + 8 <= n; i += 8) {
        std::memcpy(&bytes, s + i, 8);
        if (const std::uint64_t marks = notPlain(bytes)) {
          return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
      }
      if (i == n) return n;
      std::memcpy(&bytes, s + n - 8, 8);
      const auto looked = static_cast<unsigned>(8 * (8 - (n - i)));  // bits of bytes before i
      const std::uint64_t marks = notPlain(bytes) >> looked;
      return marks ? i + static_cast<std::size_t>(std::countr_zero(marks)) / 8 : n;
    }
  }
  while (i < n && kClass[s[i]] == pass) ++i;
  return i;
}

constexpr bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid (shortest-form, non-surrogate, at most U+10FFFF) UTF-8
// sequence that begins at s[0], a byte from C2 to F4, with `avail` bytes left;
// 0 when none begins there.
inline std::size_t sequenceLength(const unsigned char* s, std::size_t avail) {
  const unsigned char b0 = s[0];
  if (b0 < 0xE0) return avail >= 2 && isContinuation(s[1]) ? 2 : 0;
  if (b0 < 0xF0) {
    if (avail < 3) return 0;
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;  // E0 80..9F: overlong
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;  // ED A0..BF: surrogates
    return s[1] >= lo && s[1] <= hi && isContinuation(s[2]) ? 3 : 0;
  }
  if (avail < 4) return 0;
  const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;  // F0 80..8F: overlong
  const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;  // F4 90..: beyond U+10FFFF
  return s[1] >= lo && s[1] <= hi && isContinuation(s[2]) && isContinuation(s[3]) ? 4 : 0;
}

}  // namespace

std::size_t plainLength(std::string_view text) {
  return pastPlain(reinterpret_cast<const unsigned char*>(text.data()), 0, text.size());
}

bool escapeContent(ByteSink& sink, std::string_view text) {
  return escapeContent(sink, text, plainLength(text));
}

bool escapeContent(ByteSink& sink, std::string_view text, std::size_t plain) {
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t last = 0;  // start of the current run of unchanged characters
  std::size_t i = plain;
  while (i < n) {
    std::uint8_t c = kClass[s[i]];
    std::size_t width = 1;
    if (c == lead) {
      width = sequenceLength(s + i, n - i);
      if (width == 0) {
        width = 1;
        c = invalid;
      } else if (width == 3 && s[i] == 0xEF && s[i + 1] == 0xBF && s[i + 2] >= 0xBE) {
        c = invalid;  // U+FFFE and U+FFFF, outside XML's Char
      }
    }
    if (c != lead) {  // replaced; a valid sequence stays in the run
      if (i > last && !sink.write(text.substr(last, i - last))) return false;
      if (!sink.write(kReplacement[c])) return false;
      last = i + width;
    }
    i += width;
    // What is not plain comes in clusters (the characters of a script, markup
    // together): the next byte alone first, before a look at eight.
    if (i < n && kClass[s[i]] == pass) i = pastPlain(s, i, n);
  }
  return last == n || sink.write(text.substr(last));
}

}  // namespace svg
