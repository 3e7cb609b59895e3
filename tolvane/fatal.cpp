// The process logger's fatal line: local date and time, the message, one gathered write.
#include "tolvane/fatal.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace tolvane {
namespace {

// Room for the stamp, the line feed and the pieces of every message the program makes.
constexpr std::size_t inlinePieces = 8;

bool endsInLineFeed(std::span<const std::string_view> message) {
  for (auto piece = message.rbegin(); piece != message.rend(); ++piece) {
    if (!piece->empty()) return piece->back() == '\n';
  }
  return false;
}

}  // namespace

int writeFatalLine(const Descriptor& out, const std::tm& localTime,
                   std::span<const std::string_view> message) {
  // The year is widened first so that no tm_year overflows when 1900 is added.
  char stamp[128];
  const int length = std::snprintf(stamp, sizeof stamp, "%04lld/%02d/%02d %02d:%02d:%02d ",
                                   static_cast<long long>(localTime.tm_year) + 1900,
                                   localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour,
                                   localTime.tm_min, localTime.tm_sec);

  std::array<std::string_view, inlinePieces> inlineLine;
  std::vector<std::string_view> largeLine;
  std::span<std::string_view> line(inlineLine);
  if (message.size() + 2 > inlineLine.size()) {
    largeLine.resize(message.size() + 2);
    line = largeLine;
  }
  line[0] = std::string_view(stamp, std::clamp<std::size_t>(length, 0, sizeof stamp - 1));
  std::copy(message.begin(), message.end(), line.begin() + 1);
  std::size_t count = message.size() + 1;
  if (!endsInLineFeed(message)) line[count++] = "\n";
  return out.writeGathered(line.first(count));
}

void logFatal(std::span<const std::string_view> message) {
  const std::time_t now = std::time(nullptr);
  // localtime_r need not read the time zone setting itself.
  ::tzset();
  std::tm localTime{};
  ::localtime_r(&now, &localTime);
  static_cast<void>(writeFatalLine(Descriptor::borrow(STDERR_FILENO), localTime, message));
}

}  // namespace tolvane
