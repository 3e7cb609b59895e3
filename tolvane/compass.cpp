// The compass layout, with coordinate arithmetic that wraps as 64-bit two's complement.
#include "tolvane/compass.h"

namespace tolvane {
namespace {

// Sums and differences wrap instead of overflowing: computed unsigned.
std::int64_t add(std::int64_t a, std::int64_t b) {
  // Signed overflow is undefined in C++ while unsigned arithmetic is modular, and the cast back
  // keeps the bits: INT64_MAX + 1 gives INT64_MIN.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace

// Hot, though called once: the point loop is nearly all of a large document's
// writing and is compiled for speed, not size.
[[gnu::hot]] void writeCompass(svg::SvgWriter& writer, const config& cfg) {
  const std::int64_t w = cfg.Width;
  const std::int64_t half = w / 2;
  const std::int64_t side = sub(w, rectMargin);
  const std::int64_t far = sub(w, lineOverflow);

  writer.writePrologue(w, cfg.Height);
  writer.writeRect(sub(half, side / 2), sub(cfg.Height / 2, side / 2), side, side,
                   fillNoneStrokeBlack);
  writer.writeLine(half, lineOverflow, half, far, fillNoneStrokeBlack);
  writer.writeLine(lineOverflow, half, far, half, fillNoneStrokeBlack);

  writer.openRotatedGroup(lineOverflow, half, 270);
  writer.writeText(-15, 35, cfg.Axis.Left, axisFontStyle);
  writer.closeGroup();

  writer.writeText(add(half, 10), lineOverflow + 10, cfg.Axis.Top, axisFontStyle);

  writer.openRotatedGroup(far, add(sub(half, lineOverflow), 5), 90);
  writer.writeText(35, sub(0, add(half, 3)), cfg.Axis.Right, axisFontStyle);
  writer.closeGroup();

  writer.writeText(add(half, lineOverflow), far, cfg.Axis.Bottom, axisFontStyle);

  for (const Point& point : cfg.Points) {
    writer.writeTextInLine(point.X, point.Y, point.Name, pointFontStyle);
  }
  writer.closeSvg();
}

}  // namespace tolvane
