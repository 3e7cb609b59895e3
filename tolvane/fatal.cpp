// The process logger's fatal line: local date and time, the message, one gathered write.
#include "tolvane/fatal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tolvane {
namespace {

bool endsInLineFeed(std::span<const std::string_view> message) {
  for (auto piece = message.rbegin(); piece != message.rend(); ++piece) {
    if (!piece->empty()) return piece->back() == '\n';
  }
  return false;
}

}  // namespace

FatalLine::FatalLine(const std::tm& localTime, std::span<const std::string_view> message) {
  // The year is widened first so that no tm_year overflows when 1900 is added.
  const int length = std::snprintf(stamp_, sizeof stamp_, "%04lld/%02d/%02d %02d:%02d:%02d ",
                                   static_cast<long long>(localTime.tm_year) + 1900,
                                   localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour,
                                   localTime.tm_min, localTime.tm_sec);

  std::span<std::string_view> line(inlineLine_);
  if (message.size() + 2 > inlineLine_.size()) {
    largeLine_.resize(message.size() + 2);
    line = largeLine_;
  }
  line[0] = std::string_view(stamp_, std::clamp<std::size_t>(length, 0, sizeof stamp_ - 1));
  std::copy(message.begin(), message.end(), line.begin() + 1);
  std::size_t count = message.size() + 1;
  if (!endsInLineFeed(message)) line[count++] = "\n";
  line_ = line.first(count);
}

int writeFatalLine(const Descriptor& out, const std::tm& localTime,
                   std::span<const std::string_view> message) {
  const FatalLine line(localTime, message);
  return out.writeGathered(line.pieces());
}

std::tm localTimeNow() {
  const std::time_t now = std::time(nullptr);
  // localtime_r need not read the time zone setting itself.
  ::tzset();
  std::tm localTime{};
  ::localtime_r(&now, &localTime);
  return localTime;
}

void logFatal(std::span<const std::string_view> message) {
  static_cast<void>(writeFatalLine(Descriptor::borrow(STDERR_FILENO), localTimeNow(), message));
}

}  // namespace tolvane
