// The process logger's fatal line: local date and time, the message, one gathered write.
#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <span>
#include <string_view>
#include <vector>

#include "io/descriptor.h"

namespace tolvane {

// The pieces of one fatal line: "YYYY/MM/DD hh:mm:ss ", the message's pieces,
// then a line feed unless the message ends in one. Allocates nothing for a
// message of a few pieces, so that it can report that memory ran out. The
// pieces point into the message and into this object.
class FatalLine {
 public:
  FatalLine(const std::tm& localTime, std::span<const std::string_view> message);
  FatalLine(const FatalLine&) = delete;
  FatalLine& operator=(const FatalLine&) = delete;

  std::span<const std::string_view> pieces() const { return line_; }

 private:
  // Room for the stamp, the line feed and the pieces of every message the program makes.
  static constexpr std::size_t inlinePieces = 8;

  char stamp_[128];
  std::array<std::string_view, inlinePieces> inlineLine_;
  std::vector<std::string_view> largeLine_;
  std::span<const std::string_view> line_;
};

// Writes the fatal line for `localTime` and `message` to `out` without joining
// its pieces first. Returns 0 or the error number of the failed write.
[[nodiscard]] int writeFatalLine(const Descriptor& out, const std::tm& localTime,
                                 std::span<const std::string_view> message);

// The current local time, as the fatal line shows it.
std::tm localTimeNow();

// The fatal line for the current local time on standard error. A failed write
// cannot be reported anywhere, so it is not.
void logFatal(std::span<const std::string_view> message);

}  // namespace tolvane
