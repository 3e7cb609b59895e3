// Decoding of the content window by window, as the reader meets its bytes.
#include "yaml/input.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "yaml/chars.h"

namespace yaml {
namespace {

// What decoding one character found.
enum class Step { ok, incomplete, failed };

struct Decoded {
  Step step = Step::ok;
  std::size_t width = 0;  // raw bytes taken
  std::uint32_t value = 0;
  const char* problem = nullptr;
};

Decoded fail(const char* problem) { return {Step::failed, 0, 0, problem}; }

// The characters YAML lets a stream hold.
bool printable(std::uint32_t value) {
  return value == 0x09 || value == 0x0A || value == 0x0D || (value >= 0x20 && value <= 0x7E) ||
         value == 0x85 || (value >= 0xA0 && value <= 0xD7FF) ||
         (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
}

Decoded decodeUtf8(const unsigned char* raw, std::size_t available, bool eof) {
  const unsigned char lead = raw[0];
  std::size_t width = 0;
  std::uint32_t value = 0;
  if ((lead & 0x80) == 0x00) {
    width = 1;
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    width = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    width = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    width = 4;
    value = lead & 0x07;
  } else {
    return fail("invalid leading UTF-8 octet");
  }
  if (width > available) return eof ? fail("incomplete UTF-8 octet sequence") : Decoded{Step::incomplete};
  for (std::size_t k = 1; k < width; ++k) {
    if ((raw[k] & 0xC0) != 0x80) return fail("invalid trailing UTF-8 octet");
    value = (value << 6) + (raw[k] & 0x3F);
  }
  if (!(width == 1 || (width == 2 && value >= 0x80) || (width == 3 && value >= 0x800) ||
        (width == 4 && value >= 0x10000)))
    return fail("invalid length of a UTF-8 sequence");
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return fail("invalid Unicode character");
  return {Step::ok, width, value};
}

Decoded decodeUtf16(const unsigned char* raw, std::size_t available, bool eof, bool little) {
  const std::size_t low = little ? 0 : 1, high = little ? 1 : 0;
  if (available < 2) return eof ? fail("incomplete UTF-16 character") : Decoded{Step::incomplete};
  std::uint32_t value = raw[low] + (std::uint32_t{raw[high]} << 8);
  if ((value & 0xFC00) == 0xDC00) return fail("unexpected low surrogate area");
  if ((value & 0xFC00) != 0xD800) return {Step::ok, 2, value};
  if (available < 4) return eof ? fail("incomplete UTF-16 surrogate pair") : Decoded{Step::incomplete};
  const std::uint32_t second = raw[low + 2] + (std::uint32_t{raw[high + 2]} << 8);
  if ((second & 0xFC00) != 0xDC00) return fail("expected low surrogate area");
  return {Step::ok, 4, 0x10000 + ((value & 0x3FF) << 10) + (second & 0x3FF)};
}

// Sixteen bytes as one vector, compared all at once (SSE2 on x86-64; where
// the target has no vectors, the compiler splits them up).
using Sixteen = unsigned char __attribute__((vector_size(16)));
using SignedSixteen = signed char __attribute__((vector_size(16)));

// How many of sixteen bytes, from the first, need no decoding: printable
// ASCII, tab and line breaks, the common case.
std::size_t plainPrefix(const unsigned char* raw) {
  Sixteen bytes;
  std::memcpy(&bytes, raw, sizeof bytes);
  // Printable ASCII, 20 to 7E, is what adding one takes to 21 to 7F, the signed
  // bytes above 20; tab and carriage return are the bytes that bit 2 makes 0D.
  const auto plain = (reinterpret_cast<SignedSixteen>(bytes + 1) > 0x20) | (bytes == '\n') |
                     ((bytes | 4) == '\r');
  if constexpr (std::endian::native == std::endian::little) {
    // The lowest bit clear is in the first byte to decode.
    std::uint64_t halves[2];
    std::memcpy(halves, &plain, sizeof halves);
    if (~halves[0] != 0) return static_cast<std::size_t>(std::countr_zero(~halves[0])) / 8;
    if (~halves[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(~halves[1])) / 8;
    return 16;
  } else {
    std::size_t count = 0;
    while (count < 16 && plain[count]) ++count;
    return count;
  }
}

}  // namespace

Input decodeInput(std::string_view content) {
  Input input;
  const auto* raw = reinterpret_cast<const unsigned char*>(content.data());
  const std::size_t size = content.size();
  const bool little = content.starts_with("\xFF\xFE");  // UTF-16, little-endian
  const bool utf8 = !little && !content.starts_with("\xFE\xFF");
  // Past the byte-order mark, when there is one.
  std::size_t position = !utf8 ? 2 : content.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::size_t textStart = utf8 ? position : 0;

  // The first read fills a whole window; the reader knows it met the end only
  // once a read returns nothing, except for content too short to tell its
  // encoding, which it reads to the end first.
  std::size_t windowEnd = size < readWindow ? size : readWindow;
  bool eof = size < 3;
  for (;;) {
    while (position < windowEnd) {
      if (utf8) {
        // Plain bytes pass sixteen at a look, in a loop of their own that
        // keeps the vectors' constants at hand; the plain bytes before one
        // to decode pass at once.
        std::size_t plain = 0;
        while (position + 16 <= windowEnd && (plain = plainPrefix(raw + position)) == 16) position += 16;
        if (position + 16 <= windowEnd) position += plain;
        if (position == windowEnd) continue;
      }
      const Decoded step =
          utf8 ? decodeUtf8(raw + position, windowEnd - position, eof)
               : decodeUtf16(raw + position, windowEnd - position, eof, little);
      if (step.step == Step::incomplete) break;
      input.problem = step.step == Step::failed ? step.problem
                      : printable(step.value)   ? nullptr
                                                : "control characters are not allowed";
      if (input.problem) {
        // Nothing of the window that holds the problem is ever seen.
        const std::size_t seen = input.windows.empty() ? 0 : input.windows.back();
        input.text = utf8 ? content.substr(textStart, seen) : std::string_view(input.converted.data(), seen);
        return input;
      }
      if (step.value == 0xFEFF) input.innerByteOrderMark = true;
      if (!utf8) chars::appendUtf8(input.converted, step.value);
      position += step.width;
    }
    if (eof) break;
    // The next window starts with what is left of this one, where the decoded characters end.
    input.windows.push_back(utf8 ? position - textStart : input.converted.size());
    const std::size_t read = std::min(readWindow - (windowEnd - position), size - windowEnd);
    if (read == 0) eof = true;
    windowEnd += read;
  }
  input.text = utf8 ? content.substr(textStart) : std::string_view(input.converted.data(), input.converted.size());
  return input;
}

}  // namespace yaml
