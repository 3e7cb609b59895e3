// loadYAMLConfig: resolve the path, read the file whole, decode it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "tolvane/cli.h"
#include "tolvane/config.h"
#include "tolvane/errno_text.h"
#include "tolvane/path.h"

namespace tolvane {
namespace {

// The file's bytes in one allocation that is never zero-filled first: the
// read writes each byte once.
struct Content {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Reads to the end whatever the size that stat reports: pipes and /proc files report none.
std::optional<std::string> readWhole(const std::string& path, Content& content) {
  int fd = -1;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return "open " + path + ": " + errnoText(errno);

  struct stat info {};
  std::size_t capacity = 4096;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;  // room to see the end at once
  content.data = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t& used = content.size;
  std::optional<std::string> error;
  for (;;) {
    if (used == capacity) {
      auto grown = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(grown.get(), content.data.get(), used);
      content.data = std::move(grown);
      capacity *= 2;
    }
    ssize_t got = read(fd, content.data.get() + used, capacity - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "read " + path + ": " + errnoText(errno);
      break;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  close(fd);
  return error;
}

}  // namespace

std::optional<std::string> loadYAMLConfig(config& out) {
  out = config{};
  std::string path;
  if (auto error = absolutePath(configFlag, path))
    return "loadYAMLConfig: unable to convert " + configFlag + " to an absolute path: " + *error;
  Content content;
  if (auto error = readWhole(path, content))
    return "loadYAMLConfig: unable to read " + configFlag + ": " + *error;
  if (auto error = decodeConfig(content.view(), out)) {
    std::string message = "loadYAMLConfig: unable to unmarshal ";
    message.reserve(message.size() + content.size + 2 + error->size());
    message += content.view();
    message += ": ";
    message += *error;
    return message;
  }
  return std::nullopt;
}

}  // namespace tolvane
