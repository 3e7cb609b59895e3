// The process logger's fatal line: local date and time, the message, one write.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tolvane {

// "YYYY/MM/DD hh:mm:ss message\n" (no line feed added when the message ends in one).
std::string formatFatalLine(const std::tm& localTime, std::string_view message);

// Writes the fatal line for the current local time to standard error, then exits with status 1.
[[noreturn]] void fatal(std::string_view message);

}  // namespace tolvane
