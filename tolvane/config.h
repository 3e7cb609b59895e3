// The configuration record and its loading from the file named by -c.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

struct AxisLabels {
  std::string Top;
  std::string Right;
  std::string Bottom;
  std::string Left;
};

struct Point {
  std::string Name;
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

struct config {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  AxisLabels Axis;
  std::vector<Point> Points;
};

// Decodes configuration text strictly into `out` (left all zero on failure);
// returns the reader's message on failure.
std::optional<std::string> decodeConfig(std::string_view content, config& out);

// Resolves configFlag, reads the file whole and decodes it. On failure the
// record is all zero and the error names the failed step.
std::optional<std::string> loadYAMLConfig(config& out);

}  // namespace tolvane
