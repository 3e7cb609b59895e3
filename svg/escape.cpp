// escapeContent: plain ASCII passed sixteen bytes at a look, the rest decoded byte by byte.
#include "svg/escape.h"

#include <algorithm>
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

// Sixteen bytes as one vector (SSE2 on x86-64; where the target has no
// vectors, the compiler splits them up), also seen as two words.
using Sixteen = unsigned char __attribute__((vector_size(16)));
using SignedSixteen = signed char __attribute__((vector_size(16)));
using TwoWords = std::uint64_t __attribute__((vector_size(16)));

// All ones in each byte of `words` that is not of class pass: below 20, from
// 80 on (both below 20 when signed), or markup: " alone, & and ' as the bytes
// that bit 0 makes 27, < and > as those that bit 1 makes 3E.
inline TwoWords notPlain(TwoWords words) {
  const auto bytes = reinterpret_cast<Sixteen>(words);
  return reinterpret_cast<TwoWords>((reinterpret_cast<SignedSixteen>(bytes) < 0x20) |
                                    (bytes == '"') | ((bytes | 1) == '\'') | ((bytes | 2) == '>'));
}

// Past the bytes of class pass from `i`, among the eight there and the eight
// at `second` (from i to i + 8), looked at as one vector: where all pass,
// second + 8. Only where the machine reads words lowest byte first.
inline std::size_t pastPlainSixteen(const unsigned char* s, std::size_t i, std::size_t second) {
  std::uint64_t low, high;
  std::memcpy(&low, s + i, 8);
  std::memcpy(&high, s + second, 8);
  const TwoWords marks = notPlain(TwoWords{low, high});
  if (marks[0]) return i + static_cast<std::size_t>(std::countr_zero(marks[0])) / 8;
  if (marks[1]) return second + static_cast<std::size_t>(std::countr_zero(marks[1])) / 8;
  return second + 8;
}

constexpr bool wordsLowByteFirst = std::endian::native == std::endian::little;

// Past the bytes of class pass from `i`: sixteen at a look while eight or more
// are left (the eight from i and the eight after them, or the last eight where
// fewer follow), fewer than eight at the end one by one.
inline std::size_t pastPlain(const unsigned char* s, std::size_t i, std::size_t n) {
  while (wordsLowByteFirst && n - i >= 8) {
    const std::size_t second = std::min(i + 8, n - 8);
    const std::size_t past = pastPlainSixteen(s, i, second);
    if (past < second + 8) return past;
    i = past;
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
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Most labels are one look long: that look without the loop's bookkeeping.
  if (wordsLowByteFirst && n >= 8 && n <= 16) return pastPlainSixteen(s, 0, n - 8);
  return pastPlain(s, 0, n);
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
