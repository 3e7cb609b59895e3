// The parts of an element (texts, whole numbers, angles) composed in line into a sink's room.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "svg/format_double.h"
#include "svg/sink.h"

namespace svg::compose {

// 0 to 999: the digits, and their count in the last of four bytes, so that
// one load and one store write any of them.
inline constexpr auto shortDecimals = [] {
  std::array<std::array<char, 4>, 1000> table{};
  for (int i = 0; i < 1000; ++i) {
    const int count = i < 10 ? 1 : i < 100 ? 2 : 3;
    for (int k = count - 1, rest = i; k >= 0; --k, rest /= 10) {
      table[i][k] = static_cast<char>('0' + rest % 10);
    }
    table[i][3] = static_cast<char>(count);
  }
  return table;
}();

inline constexpr std::size_t kDecimalMost = 20;  // -9223372036854775808

// The decimal digits of `v` at `out`, which has room for kDecimalMost bytes;
// returns their end. Coordinates are mostly from 0 to 9999, for which the
// general conversion's digit count and call cost more than the digits themselves.
[[gnu::always_inline]] inline char* writeDecimal(char* out, std::int64_t v) {
  const auto m = static_cast<std::uint64_t>(v);  // negatives beyond every bound
  if (m < 1000) {
    std::memcpy(out, shortDecimals[m].data(), 4);  // within the room; past the digits, scratch
    return out + shortDecimals[m][3];
  }
  if (m >= 10000) return std::to_chars(out, out + kDecimalMost, v).ptr;
  // 1000 to 9999: the first three digits from the same table, then the last.
  std::memcpy(out, shortDecimals[m / 10].data(), 4);
  out[3] = static_cast<char>('0' + m % 10);
  return out + 4;
}

// The parts of an element: texts, whole numbers and angles. Each puts itself at
// `out` and returns its end; mostOf bounds that length beforehand. In line, so
// that the fixed texts copy as constants.
constexpr std::size_t mostOf(std::string_view text) { return text.size(); }
constexpr std::size_t mostOf(std::int64_t) { return kDecimalMost; }
constexpr std::size_t mostOf(double) { return formatGCapacity; }
[[gnu::always_inline]] inline char* put(char* out, std::string_view text) {
  return copyBytes(out, text);
}
[[gnu::always_inline]] inline char* put(char* out, std::int64_t v) { return writeDecimal(out, v); }
inline char* put(char* out, double v) { return formatG(v, out); }

// The parts in order as one write, composed in the sink's room where it has it.
// All in line and held by value, so that the fixed texts copy as constants and
// the parts stay in registers (the attribute in its GNU form: the standard one
// would apply to the lambda's type).
template <class... Parts>
[[gnu::always_inline]] inline auto composeParts(Parts... parts) {
  return [=](char* at) __attribute__((always_inline)) {
    ((at = put(at, parts)), ...);
    return at;
  };
}
template <class... Parts>
[[gnu::always_inline]] inline void writeParts(ByteSink& out, Parts... parts) {
  out.write((mostOf(parts) + ...), composeParts(parts...));
}
// As writeParts where the room holds them all; else false, and nothing written.
template <class... Parts>
[[gnu::always_inline]] inline bool writePartsInRoom(ByteSink& out, Parts... parts) {
  return out.writeInRoom((mostOf(parts) + ...), composeParts(parts...));
}

}  // namespace svg::compose
