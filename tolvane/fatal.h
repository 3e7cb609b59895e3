// The process logger's fatal line: local date and time, the message, one gathered write.
#pragma once

#include <ctime>
#include <span>
#include <string_view>

#include "io/descriptor.h"

namespace tolvane {

// Writes "YYYY/MM/DD hh:mm:ss " and the message's pieces to `out`, then a line
// feed unless the message ends in one, without joining them first. Returns 0
// or the error number of the failed write.
[[nodiscard]] int writeFatalLine(const Descriptor& out, const std::tm& localTime,
                                 std::span<const std::string_view> message);

// The fatal line for the current local time on standard error. A failed write
// cannot be reported anywhere, so it is not. Allocates nothing for a message
// of a few pieces, so that it can report that memory ran out.
void logFatal(std::span<const std::string_view> message);

}  // namespace tolvane
