// Locating and rewriting the escapes libyaml reads differently, in the raw UTF-8 source.
#include "yaml/escapes.h"

namespace yaml {

ByteOffsets::ByteOffsets(std::string_view content) : content_(content) {
  // Character indices leave the mark out, so index 0 maps to byte 3 here.
  if (content.starts_with("\xEF\xBB\xBF")) byte_ = 3;
}

// Resumes where the last call stopped, so rising indices cost one pass in all. In "aéb", index 2
// gives byte 3; an index past the end gives the content's size.
std::size_t ByteOffsets::at(std::size_t characterIndex) {
  while (character_ < characterIndex && byte_ < content_.size()) {
    ++byte_;
    // Continuation bytes belong to the character before them.
    while (byte_ < content_.size() && (static_cast<unsigned char>(content_[byte_]) & 0xC0) == 0x80)
      ++byte_;
    ++character_;
  }
  return byte_;
}

bool isUtf16(std::string_view content) {
  return content.starts_with("\xFE\xFF") || content.starts_with("\xFF\xFE");
}

std::size_t findSlashEscape(std::string_view source) {
  for (std::size_t i = 0; i + 1 < source.size(); ++i) {
    if (source[i] != '\\') continue;
    if (source[i + 1] == '/') return i;
    // In two backslashes before a slash, the second is skipped here, so the slash isn't taken as
    // escaped.
    ++i;  // the escaped character cannot start an escape
  }
  return std::string_view::npos;
}

std::size_t countLineBreaks(std::string_view text) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      ++breaks;
    } else if (c == '\r') {
      ++breaks;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text.substr(i).starts_with("\xC2\x85") || text.substr(i).starts_with("\xE2\x80\xA8") ||
               text.substr(i).starts_with("\xE2\x80\xA9")) {
      ++breaks;
    }
  }
  return breaks;
}

// `offset` may equal the content's size, giving nullopt, but substr throws beyond it.
std::optional<std::string> rewriteApostropheEscapes(std::string_view content, std::size_t offset) {
  if (content.substr(offset, 2) != "\\'") return std::nullopt;
  std::string rewritten(content.substr(0, offset));
  std::size_t i = offset;
  for (; i < content.size() && content[i] != '"'; ++i) {
    // A backslash that ends the content has no partner and is copied alone.
    if (content[i] != '\\' || i + 1 == content.size()) {
      rewritten += content[i];
      continue;
    }
    if (content[i + 1] == '\'')
      rewritten += "\\x27";
    else
      rewritten.append(content.substr(i, 2));
    // Stepping over the pair keeps an escaped quote from ending the loop.
    ++i;
  }
  // Starts at the closing quote; appends nothing if the scalar is unclosed.
  rewritten.append(content.substr(i));
  return rewritten;
}

}  // namespace yaml
