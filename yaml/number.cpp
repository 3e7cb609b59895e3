// Integer and decimal float readings: prefixes, range checks and the float grammar.
#include "yaml/number.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "yaml/chars.h"

namespace yaml {
namespace {

// A plain decimal, its form already checked. Where the C++ library lacks the
// floating-point from_chars (Emscripten's libc++ 13), strtod reads it, also
// rounding correctly; a value past the largest double is out of range there
// too, and one below the smallest comes out as zero, as isTiny would have it.
std::from_chars_result readDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  const std::string text(first, last);
  char* stop = nullptr;
  const double parsed = std::strtod(text.c_str(), &stop);
  const char* const end = first + (stop - text.c_str());
  if (end == first) return {first, std::errc::invalid_argument};
  if (std::isinf(parsed)) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc{}};
#endif
}

// Takes an optional sign off `text`; whether it was "-".
bool takeSign(std::string_view& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  const bool negative = text[0] == '-';
  text.remove_prefix(1);
  return negative;
}

// The magnitude that `digits` spell in `base`, when there is at least one
// digit, every one belongs to the base and the value fits 64 bits.
std::optional<std::uint64_t> accumulate(std::string_view digits, unsigned base) {
  if (digits.empty()) return std::nullopt;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    // 16, beyond every base, for a character that is no digit.
    const unsigned digit = chars::isHex(c) ? static_cast<unsigned>(chars::hexValue(c)) : 16;
    if (digit >= base || value > (max - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

std::size_t countDigits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && chars::isDigit(text[end])) ++end;
  return end - from;
}

// Whether a well-formed decimal that from_chars found out of range lies below
// the smallest denormal rather than above the largest double: the power of ten
// of its first significant digit decides, since the two ranges sit hundreds of
// powers apart. Exponents are clamped far beyond any digit count so that
// nothing overflows.
bool isTiny(std::string_view integerPart, std::string_view fractionPart, std::string_view exponent) {
  std::int64_t power = 0;
  const bool negativePower = takeSign(exponent);
  for (const char c : exponent) {
    if (power < 100'000'000'000'000'000) power = power * 10 + (c - '0');
  }
  if (negativePower) power = -power;

  const std::size_t integerZeros = integerPart.find_first_not_of('0');
  if (integerZeros != std::string_view::npos) {
    return power + static_cast<std::int64_t>(integerPart.size() - integerZeros) - 1 < 0;
  }
  // Out of range implies a nonzero digit, so here it is in the fraction.
  const std::size_t fractionZeros = fractionPart.find_first_not_of('0');
  return power - static_cast<std::int64_t>(fractionZeros) - 1 < 0;
}

}  // namespace

std::optional<Resolved> readInteger(std::string_view text) {
  const bool negative = takeSign(text);
  unsigned base = 10;
  if (text.size() >= 2 && text[0] == '0') {
    switch (text[1]) {
      case 'x': case 'X': base = 16; text.remove_prefix(2); break;
      case 'o': case 'O': base = 8; text.remove_prefix(2); break;
      case 'b': case 'B': base = 2; text.remove_prefix(2); break;
      default: base = 8; text.remove_prefix(1); break;  // 010 is 8
    }
  }
  const std::optional<std::uint64_t> magnitude = accumulate(text, base);
  if (!magnitude) return std::nullopt;

  constexpr std::uint64_t int64Bound = std::uint64_t{1} << 63;
  if (!negative && *magnitude >= int64Bound)
    return Resolved{.reading = Reading::Uint, .unsignedInteger = *magnitude};
  if (*magnitude > int64Bound) return std::nullopt;
  // Modular negation, then a well-defined conversion: 2^63 becomes INT64_MIN.
  const std::uint64_t bits = negative ? std::uint64_t{0} - *magnitude : *magnitude;
  return Resolved{.reading = Reading::Int, .integer = static_cast<std::int64_t>(bits)};
}

std::optional<double> readFloat(std::string_view text) {
  // The magnitude is read, then negated: the nearest double to -x is -(the nearest to x).
  const bool negative = takeSign(text);
  const std::string_view integerPart = text.substr(0, countDigits(text, 0));
  std::size_t pos = integerPart.size();
  std::string_view fractionPart;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fractionPart = text.substr(pos, countDigits(text, pos));
    pos += fractionPart.size();
  }
  if (integerPart.empty() && fractionPart.empty()) return std::nullopt;
  std::string_view exponent;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    const std::size_t start = ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t digits = countDigits(text, pos);
    if (digits == 0) return std::nullopt;
    pos += digits;
    exponent = text.substr(start, pos - start);
  }
  if (pos != text.size()) return std::nullopt;

  const char* const last = text.data() + text.size();
  double value = 0;
  const std::from_chars_result result = readDouble(text.data(), last, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (!isTiny(integerPart, fractionPart, exponent)) return std::nullopt;
    value = 0;
  } else if (result.ec != std::errc{} || result.ptr != last) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace yaml
