// The %g form of a double, laid out from the shortest round-trip digits of std::to_chars.
#include "svg/format_double.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace svg {
namespace {

// The shortest round-trip digits in the form d[.ddd]e±XX. Where the C++
// library lacks the floating-point to_chars (Emscripten's libc++ 13), printf
// gives the same: the fewest digits that read back as `value`, each count
// rounded correctly.
const char* shortestScientific(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::scientific).ptr;
#else
  int length = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    length = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", precision, value);
    if (!std::isfinite(value) || std::strtod(first, nullptr) == value) break;
  }
  return first + length;
#endif
}

}  // namespace

char* formatG(double value, char* out) {
  // Shortest round-trip digits in the form d[.ddd]e±XX; at most 24 characters.
  char sci[formatGCapacity];
  const char* const end = shortestScientific(sci, sci + sizeof sci, value);
  const char* p = sci;
  if (!std::isfinite(value)) {
    const auto size = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, size);
    return out + size;
  }
  if (*p == '-') *out++ = *p++;

  // The significant digits, without the point; shortest form has no trailing zeros.
  char digits[20];
  int count = 0;
  digits[count++] = *p++;
  if (*p == '.') {
    for (++p; *p != 'e'; ++p) digits[count++] = *p;
  }
  ++p;  // 'e'
  const bool negativeExponent = *p++ == '-';
  int exponent = 0;
  for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negativeExponent) exponent = -exponent;

  if (exponent < -4 || exponent >= 6) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
      out += count - 1;
    }
    *out++ = 'e';
    *out++ = negativeExponent ? '-' : '+';
    const int magnitude = negativeExponent ? -exponent : exponent;
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 3, magnitude).ptr;
  }
  if (exponent >= 0) {
    // exponent + 1 integer digits, padded with zeros, then any fraction.
    const int integerDigits = exponent + 1;
    for (int i = 0; i < integerDigits; ++i) *out++ = i < count ? digits[i] : '0';
    if (count > integerDigits) {
      *out++ = '.';
      std::memcpy(out, digits + integerDigits, static_cast<std::size_t>(count - integerDigits));
      out += count - integerDigits;
    }
    return out;
  }
  // -4 <= exponent <= -1: "0.", the leading zeros of the fraction, the digits.
  *out++ = '0';
  *out++ = '.';
  for (int i = -1; i > exponent; --i) *out++ = '0';
  std::memcpy(out, digits, static_cast<std::size_t>(count));
  return out + count;
}

}  // namespace svg
