// escapeContent: UTF-8 decoded byte by byte, markup and controls replaced, unchanged runs written whole.
#include "svg/escape.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

bool escapeContent(ByteSink& sink, std::string_view text) {
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t last = 0;  // start of the current run of unchanged characters
  std::size_t i = 0;
  while (i < n) {
    std::uint8_t c = kClass[s[i]];
    if (c == pass) {
      ++i;
      continue;
    }
    std::size_t width = 1;
    if (c == lead) {
      width = sequenceLength(s + i, n - i);
      if (width == 0) {
        width = 1;
        c = invalid;
      } else if (width == 3 && s[i] == 0xEF && s[i + 1] == 0xBF && s[i + 2] >= 0xBE) {
        c = invalid;  // U+FFFE and U+FFFF, outside XML's Char
      } else {
        i += width;
        continue;
      }
    }
    if (i > last && !sink.write(text.substr(last, i - last))) return false;
    if (!sink.write(kReplacement[c])) return false;
    i += width;
    last = i;
  }
  return last == n || sink.write(text.substr(last));
}

}  // namespace svg
