// Decoding of standard padded base64, the form of !!binary values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "yaml/base64.h"

namespace yaml {
namespace {

// The 6-bit value of each alphabet character; -1 for every other byte.
constexpr std::array<std::int8_t, 256> makeSextets() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr std::array<std::int8_t, 256> sextets = makeSextets();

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
    if (symbols % 4 == 0) {
      bytes.push_back(static_cast<char>(group >> 16 & 0xff));
      bytes.push_back(static_cast<char>(group >> 8 & 0xff));
      bytes.push_back(static_cast<char>(group & 0xff));
      group = 0;
    }
  }
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  // A padded last group holds 18 or 12 bits; its leftover low bits are dropped.
  if (padding == 1) {
    bytes.push_back(static_cast<char>(group >> 10 & 0xff));
    bytes.push_back(static_cast<char>(group >> 2 & 0xff));
  } else if (padding == 2) {
    bytes.push_back(static_cast<char>(group >> 4 & 0xff));
  }
  return bytes;
}

}  // namespace yaml
