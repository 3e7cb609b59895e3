// Decoding of standard padded base64, the form of !!binary values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "yaml/base64.h"

namespace yaml {
namespace {

// The 6-bit value of each alphabet character; -1 for every other byte.
constexpr auto sextets = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}();

// The first `count` bytes of the 24-bit group in the low bits of `group`;
// what earlier groups left above them is not read.
void appendGroup(std::string& bytes, std::uint32_t group, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(group >> (16 - 8 * i) & 0xff));
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  std::size_t symbols = 0;  // significant characters, padding included
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == '\n' || c == '\r') continue;
    ++symbols;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = sextets[static_cast<unsigned char>(c)];
    if (value < 0 || padding > 0) return std::nullopt;
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (symbols % 4 == 0) appendGroup(bytes, group, 3);
  }
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  // A padded last group holds 18 or 12 bits: the top of 24, it gives two bytes
  // or one, and its leftover low bits are dropped.
  if (padding > 0) appendGroup(bytes, group << 6 * padding, 3 - padding);
  return bytes;
}

}  // namespace yaml
