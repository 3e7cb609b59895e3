// The compass layout: frame, axes, axis labels and point labels in a fixed order.
#pragma once

#include <cstdint>
#include <string_view>

#include "svg/writer.h"
#include "tolvane/config.h"

namespace tolvane {

inline constexpr std::int64_t rectMargin = 50;
inline constexpr std::int64_t lineOverflow = 10;
inline constexpr std::string_view fillNoneStrokeBlack = "fill:none;stroke:black";
inline constexpr std::string_view axisFontStyle = "font-size: 13pt;font-weight:bold";
inline constexpr std::string_view pointFontStyle = "font-size: 11pt;font-style:italic";

// Writes the whole document for `cfg` through `writer`.
void writeCompass(svg::SvgWriter& writer, const config& cfg);

}  // namespace tolvane
