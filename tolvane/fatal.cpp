// The process logger's fatal line: local date and time, the message, one write.
#include "tolvane/fatal.h"

#include <cstdio>
#include <unistd.h>

#include "tolvane/exit_status.h"
#include "tolvane/write_all.h"

namespace tolvane {

std::string formatFatalLine(const std::tm& localTime, std::string_view message) {
  // The year is widened first so that no tm_year overflows when 1900 is added.
  char stamp[128];
  const int length = std::snprintf(stamp, sizeof stamp, "%04lld/%02d/%02d %02d:%02d:%02d ",
                                   static_cast<long long>(localTime.tm_year) + 1900,
                                   localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour,
                                   localTime.tm_min, localTime.tm_sec);
  std::string line(stamp, length > 0 ? static_cast<std::size_t>(length) : 0);
  line += message;
  if (message.empty() || message.back() != '\n') line += '\n';
  return line;
}

void fatal(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  // localtime_r need not read the time zone setting itself.
  ::tzset();
  std::tm localTime{};
  ::localtime_r(&now, &localTime);
  // A failed write cannot be reported anywhere; the exit status stays the same.
  writeAll(STDERR_FILENO, formatFatalLine(localTime, message));
  exitProcess(ExitStatus::failure);
}

}  // namespace tolvane
