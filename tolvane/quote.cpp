// Quoting a text for messages: double quotes with backslash escapes.
#include "tolvane/quote.h"

#include <cstddef>

namespace tolvane {
namespace {

constexpr std::string_view hexDigits = "0123456789abcdef";

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken from the text; 0 when they are not valid UTF-8
};

// Decodes the UTF-8 sequence at the start of `text`, refusing overlong forms,
// surrogates and values above U+10FFFF.
CodePoint decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;  // bounds of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    const bool inRange = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    if (!inRange) return {0, 0};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

struct Range {
  char32_t first;
  char32_t last;
};

// Non-ASCII characters that do not print: controls, spaces other than the ASCII
// one, format characters, private use, noncharacters and the unassigned planes.
// Unassigned code points inside the assigned blocks are not tracked.
constexpr Range nonPrinting[] = {
    {0x0080, 0x00A0},  {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},  {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x1680, 0x1680},  {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x2064},  {0x2066, 0x206F},   {0x3000, 0x3000},   {0xE000, 0xF8FF},
    {0xFDD0, 0xFDEF},  {0xFEFF, 0xFEFF},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0x40000, 0xDFFFF}, {0xE0000, 0xE00FF}, {0xE01F0, 0x10FFFF},
};

bool prints(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  // The last two code points of every plane are noncharacters.
  if ((c & 0xFFFE) == 0xFFFE) return false;
  for (const Range& range : nonPrinting) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hexDigits[(value >> shift) & 0xF];
}

void appendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (c < 0x20 || c == 0x7F) {
    out += "\\x";
    appendHex(out, c, 2);
  } else if (c < 0x10000) {
    out += "\\u";
    appendHex(out, c, 4);
  } else {
    out += "\\U";
    appendHex(out, c, 8);
  }
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    const CodePoint point = decode(text);
    if (point.length == 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = point.value;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (prints(c)) {
      out.append(text.substr(0, point.length));
    } else {
      appendEscaped(out, c);
    }
    text.remove_prefix(point.length);
  }
  out += '"';
  return out;
}

}  // namespace tolvane
