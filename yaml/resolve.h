// Resolution of scalar text to its YAML reading: null, bool, integers, floats, dates, text.
#pragma once

#include <cstdint>
#include <string_view>

#include "yaml/reading.h"

namespace yaml {

// Resolves the text of a plain scalar (or of one with a standard tag) by its
// first character: the fixed words (y, yes, true, on, n, no, false, off, null,
// ~, the empty text, .nan, .inf and their capitalised forms); for a digit or a
// sign also a date, an integer (decimal, 0x, 0o, 0b, or octal after a leading
// 0, with every "_" ignored), an unsigned integer above INT64_MAX, a finite
// decimal float; for "." only a float. Anything else is Str. Dates are tried
// only when `allowDate` is set. Allocates only for text that holds a "_" and
// is too long for the small-string buffer.
Resolved resolveScalar(std::string_view text, bool allowDate = true);

// Whether resolveScalar(text) reads null, found without resolving the rest:
// what a key or a text needs to know. In line, as every key asks: the null
// words spelled out (resolve.cpp checks them against its table of words).
[[gnu::always_inline]] constexpr bool resolvesToNull(std::string_view text) {
  if (text.size() > 4) return false;
  if (text.size() == 4) {
    // Byte by byte: a call to compare three bytes would cost more than they do.
    const bool ull = text[1] == 'u' && text[2] == 'l' && text[3] == 'l';
    const bool ULL = text[1] == 'U' && text[2] == 'L' && text[3] == 'L';
    return (text[0] == 'n' && ull) || (text[0] == 'N' && (ull || ULL));
  }
  return text.empty() || (text.size() == 1 && text[0] == '~');
}

// Up to 18 decimal digits without a leading zero: the common number, which
// resolveScalar reads as this integer before anything else. In line, so that
// a coordinate is read without the call.
[[gnu::always_inline]] inline bool readPlainDecimal(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 18 || (text.front() == '0' && text.size() > 1)) return false;
  value = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace yaml
