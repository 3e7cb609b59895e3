// The content as the scanner reads it: encoding detected, UTF-16 turned into UTF-8, every character checked.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace yaml {

// The reader decodes its input in windows of this many bytes, and notices a
// bad byte only when the scanner first needs a character of its window.
inline constexpr std::size_t readWindow = 512;

struct Input {
  // UTF-8 without the leading byte-order mark. When the content holds an
  // encoding problem, `text` ends where the window that holds it starts:
  // asking for a character past its end reports `problem`.
  std::string_view text;
  const char* problem = nullptr;  // null when every character is valid
  std::vector<char> converted;    // owns `text` when the content was UTF-16; moves keep it in place
  // Byte offsets in `text` where each window after the first starts; the
  // scanner's byte-order-mark rule depends on them.
  std::vector<std::size_t> windows;
  bool innerByteOrderMark = false;  // U+FEFF occurs in `text`
};

// Detects the encoding from a byte-order mark (UTF-8 otherwise), decodes and
// checks the characters as the reader's windows would meet them.
Input decodeInput(std::string_view content);

}  // namespace yaml
