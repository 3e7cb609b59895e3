// SvgWriter: the exact text of each SVG element the compass needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "svg/compose.h"
#include "svg/escape.h"
#include "svg/sink.h"

namespace svg {

// Writes each element to the sink as soon as it is asked for; holds nothing but
// the sink, which it neither owns, flushes nor closes. No operation reports a
// failure: a failed write is ignored and the next piece is still attempted.
// Each "one write" step reaches the sink as exactly one write call.
class SvgWriter {
 public:
  explicit SvgWriter(ByteSink& out) : out_(out) {}

  // The XML declaration, the generator comment and the "svg" start tag: two
  // writes, the first ending in the height attribute, the second the namespaces.
  void writePrologue(std::int64_t width, std::int64_t height);
  // <rect x=".." y=".." width=".." height=".." style=".." />\n, one write.
  void writeRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                 std::string_view style);
  // <line x1=".." y1=".." x2=".." y2=".." style=".." />\n, one write.
  void writeLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::string_view style);
  // <g transform="translate(x,y) rotate(angle)">\n, one write; the angle as %g.
  void openRotatedGroup(std::int64_t x, std::int64_t y, double angle);
  // <text x=".." y=".." style=".." > (one write), the content through
  // escapeContent, then </text>\n (one write, even when the content failed).
  void writeText(std::int64_t x, std::int64_t y, std::string_view text, std::string_view style);
  // writeText composed where it is called, for the loop that writes most of a
  // document: a style fixed there is copied as the constant it is.
  [[gnu::always_inline]] void writeTextInLine(std::int64_t x, std::int64_t y,
                                              std::string_view text, std::string_view style);
  // </g>\n, one write.
  void closeGroup();
  // </svg>\n, one write.
  void closeSvg();

 private:
  ByteSink& out_;
};

inline void SvgWriter::writeTextInLine(std::int64_t x, std::int64_t y, std::string_view text,
                                       std::string_view style) {
  using compose::writeParts, compose::writePartsInRoom;
  // Content that needs no escaping, nearly every label, goes with both tags in
  // one look at the room: the three writes would all have gone into it.
  const std::size_t plain = plainLength(text);
  if (plain == text.size() && writePartsInRoom(out_, "<text x=\"", x, "\" y=\"", y, "\" style=\"",
                                                style, "\" >", text, "</text>\n")) {
    return;
  }
  writeParts(out_, "<text x=\"", x, "\" y=\"", y, "\" style=\"", style, "\" >");
  escapeContent(out_, text, plain);  // a failure ends the content only
  out_.write("</text>\n");
}

}  // namespace svg
