// Double-quoted escapes where libyaml and our reader part ways: "\/" is refused, "\'" means "'".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yaml {

// Maps libyaml's mark indices (characters after any byte-order mark) of UTF-8
// content to byte offsets. Indices asked for must not decrease.
class ByteOffsets {
 public:
  explicit ByteOffsets(std::string_view content);
  std::size_t at(std::size_t characterIndex);

 private:
  std::string_view content_;
  std::size_t character_ = 0;
  std::size_t byte_ = 0;
};

// True for content that libyaml reads as UTF-16.
bool isUtf16(std::string_view content);

// Offset within `source`, the text of a double-quoted scalar, of its first "\/"; npos if none.
std::size_t findSlashEscape(std::string_view source);

// Line breaks in `text` as YAML counts them (CR LF is one).
std::size_t countLineBreaks(std::string_view text);

// Rewrites the "\'" at `offset`, and the others up to the end of its
// double-quoted scalar, as "\x27", which libyaml reads; nullopt when no "\'" is there.
std::optional<std::string> rewriteApostropheEscapes(std::string_view content, std::size_t offset);

}  // namespace yaml
