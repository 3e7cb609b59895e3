// Writing a whole text to a file descriptor with write(2).
#include "tolvane/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace tolvane {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing of a non-empty text would otherwise loop forever.
    if (written == 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tolvane
