// The benchmarks' floor for the plain point list: split its lines, parse the numbers, draw with tolvane's writer.
//
// It knows only the lines that gen_config.py writes for a plain list (a key,
// ": " and a value, or "- " before a point's first key), so it shows what the
// reading of such a file costs at least; anything else ends it with status 1.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "io/bytes.h"
#include "io/descriptor.h"
#include "svg/fd_sink.h"
#include "svg/writer.h"
#include "tolvane/compass.h"
#include "tolvane/config.h"

namespace {

bool number(std::string_view text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  return std::from_chars(text.data(), end, out).ptr == end;
}

// One line without its line feed: the key and value of "key: value", a
// point's first key after "- " starting a new point.
bool text(std::string_view value, std::string_view& out) {
  out = value;
  return true;
}

// One line without its line feed: the key and value of "key: value", a
// point's first key after "- " starting a new point.
bool take(std::string_view line, tolvane::config& cfg) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return true;
  line.remove_prefix(start);
  if (line.starts_with("- ")) {
    cfg.Points.emplace_back();
    line.remove_prefix(2);
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, colon);
  const std::string_view value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string_view();
  if (value.empty()) return key == "axis" || key == "points";
  if (!cfg.Points.empty()) {
    tolvane::Point& point = cfg.Points.back();
    if (key == "name") return text(value, point.Name);
    if (key == "x") return number(value, point.X);
    if (key == "y") return number(value, point.Y);
    return false;
  }
  if (key == "width") return number(value, cfg.Width);
  if (key == "height") return number(value, cfg.Height);
  if (key == "top") return text(value, cfg.Axis.Top);
  if (key == "right") return text(value, cfg.Axis.Right);
  if (key == "bottom") return text(value, cfg.Axis.Bottom);
  if (key == "left") return text(value, cfg.Axis.Left);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor FILE\n");
    return 2;
  }
  tolvane::Descriptor file;
  tolvane::Bytes content;
  int error = file.openForReading(argv[1]);
  if (error == 0) error = file.readAll(content, std::numeric_limits<std::size_t>::max() - 1);
  if (error != 0) {
    std::fprintf(stderr, "floor: cannot read %s: %s\n", argv[1], std::strerror(error));
    return 1;
  }
  // The names view the content, which outlives the drawing.
  tolvane::config cfg;
  std::string_view rest = content.view();
  for (std::size_t number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!take(line, cfg)) {
      std::fprintf(stderr, "floor: line %zu is not of a plain point list\n", number);
      return 1;
    }
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  svg::FdSink out(STDOUT_FILENO);
  svg::SvgWriter writer(out);
  tolvane::writeCompass(writer, cfg);
  return out.flush() ? 0 : 1;
}
