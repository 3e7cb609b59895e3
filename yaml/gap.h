// The gap between two tokens passed at once: blanks, ASCII comments, LF or CRLF breaks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "yaml/chars.h"
#include "yaml/token.h"

namespace yaml {

// Past the blanks from `i`.
inline std::uint64_t pastBlanks(const unsigned char* text, std::uint64_t i, std::uint64_t size) {
  while (i < size && (chars::classOf(text[i]) & chars::blank)) ++i;
  return i;
}

// Past the spaces from `i`, eight bytes at a look where the text has them
// and the machine reads them lowest first: indentation is most of what lies
// between the lines of a block collection.
inline std::uint64_t pastIndentation(const unsigned char* text, std::uint64_t i, std::uint64_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= size) {
      std::uint64_t bytes;
      std::memcpy(&bytes, text + i, 8);
      // The lowest bit left set is in the first byte that is no space.
      bytes ^= 0x2020202020202020;
      if (bytes != 0) return i + static_cast<unsigned>(std::countr_zero(bytes)) / 8;
      i += 8;
    }
  }
  while (i < size && text[i] == ' ') ++i;
  return i;
}

// Past a comment from its '#' at `i` to its line's CR or LF or the end, where
// all of it is ASCII; `i` itself where it is not, for the token scan to read it.
inline std::uint64_t pastComment(const unsigned char* text, std::uint64_t i, std::uint64_t size) {
  std::uint64_t end = i + 1;
  while (end < size && text[end] < 0x80 && !(chars::classOf(text[end]) & chars::lineEnd)) ++end;
  return end == size || text[end] == '\n' || text[end] == '\r' ? end : i;
}

// What lies from a token's end to the next one's start, as far as it can
// be passed at once. Block context indents a line with spaces alone.
struct Gap {
  std::uint64_t end = 0;  // the next token's first byte, or what stopped the gap
  std::uint32_t breaks = 0;
  std::uint64_t lineStart = 0;  // of the last line, where the gap broke

  // The mark at `end`, for a gap from `mark`: each byte of it is a character.
  Mark from(const Mark& mark) const {
    Mark at;
    place(at, mark, 0);
    return at;
  }
  // The same into `at`, for a gap after the text from `mark` on its line, of
  // which `wide` bytes are inside characters. Field by field into a mark of
  // the caller's, which the compiler then keeps out of vector registers.
  void place(Mark& at, const Mark& mark, std::uint32_t wide) const {
    const auto passed = static_cast<std::uint32_t>(end - mark.offset) - wide;
    at.offset = static_cast<std::uint32_t>(end);
    at.index = mark.index + passed;
    at.line = mark.line + breaks;
    at.column = breaks ? static_cast<std::uint32_t>(end - lineStart) : mark.column + passed;
  }
};

// In line in both readers of a line: a call costs a good part of the gap.
[[gnu::always_inline]] inline Gap pastGap(const unsigned char* text, std::uint64_t i, std::uint64_t size,
                                          bool flow) {
  Gap gap;
  std::uint64_t j = i < size && text[i] == '\n' ? i : pastBlanks(text, i, size);
  for (;;) {
    if (j < size && text[j] == '#') j = pastComment(text, j, size);
    if (j < size && text[j] == '\n') {
      ++j;
    } else if (j + 1 < size && text[j] == '\r' && text[j + 1] == '\n') {
      j += 2;
    } else {
      gap.end = j;
      return gap;
    }
    ++gap.breaks;
    gap.lineStart = j;
    j = flow ? pastBlanks(text, j, size) : pastIndentation(text, j, size);
    // Mostly the next line's content: no byte above '#' goes on with the gap.
    if (j >= size || text[j] > '#') break;
  }
  gap.end = j;
  return gap;
}

}  // namespace yaml
