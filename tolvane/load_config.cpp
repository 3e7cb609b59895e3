// loadYAMLConfig: resolve the path, read the file whole, decode it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tolvane/cli.h"
#include "tolvane/config.h"
#include "tolvane/errno_text.h"
#include "tolvane/path.h"

namespace tolvane {
namespace {

// Reads to the end whatever the size that stat reports: pipes and /proc files report none.
std::optional<std::string> readWhole(const std::string& path, std::string& content) {
  int fd = -1;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return "open " + path + ": " + errnoText(errno);

  struct stat info {};
  std::size_t capacity = 4096;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;  // room to see the end at once
  content.resize(capacity);
  std::size_t used = 0;
  std::optional<std::string> error;
  for (;;) {
    if (used == content.size()) content.resize(content.size() * 2);
    ssize_t got = read(fd, content.data() + used, content.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "read " + path + ": " + errnoText(errno);
      break;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  close(fd);
  content.resize(used);
  return error;
}

}  // namespace

std::optional<std::string> loadYAMLConfig(config& out) {
  out = config{};
  std::string path;
  if (auto error = absolutePath(configFlag, path))
    return "loadYAMLConfig: unable to convert " + configFlag + " to an absolute path: " + *error;
  std::string content;
  if (auto error = readWhole(path, content))
    return "loadYAMLConfig: unable to read " + configFlag + ": " + *error;
  if (auto error = decodeConfig(content, out)) {
    std::string message = "loadYAMLConfig: unable to unmarshal ";
    message.reserve(message.size() + content.size() + 2 + error->size());
    message += content;
    message += ": ";
    message += *error;
    return message;
  }
  return std::nullopt;
}

}  // namespace tolvane
