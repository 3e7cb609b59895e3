// Writing a whole text to a file descriptor with write(2).
#pragma once

#include <string_view>

namespace tolvane {

// Writes every byte of `text`, retrying after interruptions and short writes.
// False when a write fails; errno then tells why.
bool writeAll(int fd, std::string_view text);

}  // namespace tolvane
