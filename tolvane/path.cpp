// Path cleaning and the working directory, with the PWD spelling kept where it is right.
#include "tolvane/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "io/retry.h"
#include "tolvane/errno_text.h"

namespace tolvane {

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  // The bound includes path.size(), so a trailing "/" yields one last empty element, which is
  // dropped; start then passes the end and the loop stops.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view element = path.substr(start, slash - start);
    // With nothing left to remove, ".." is dropped: "/../a" becomes "/a", while "/a/./b//../c/"
    // becomes "/a/c".
    if (element == "..") {
      if (!elements.empty()) elements.pop_back();
    } else if (!element.empty() && element != ".") {
      elements.push_back(element);
    }
    start = slash + 1;
  }
  std::string clean;
  for (std::string_view element : elements) {
    clean += '/';
    clean += element;
  }
  return clean.empty() ? "/" : clean;
}

std::optional<std::string> workingDirectory(std::string& out) {
  struct stat dot {};
  if (stat(".", &dot) != 0) return "stat .: " + errnoText(errno);
  // The shell's spelling keeps symbolic links the way the user sees them.
  if (const char* pwd = std::getenv("PWD"); pwd && pwd[0] == '/') {
    struct stat named {};
    // Equal device and inode numbers prove that both names lead to one directory; a PWD left stale
    // by a directory change fails here and getcwd decides.
    if (stat(pwd, &named) == 0 && named.st_dev == dot.st_dev && named.st_ino == dot.st_ino) {
      out = pwd;
      return std::nullopt;
    }
  }
  // Given a null buffer, getcwd allocates the result with malloc, hence the release through free.
  const std::unique_ptr<char, decltype(&std::free)> cwd(
      retryInterrupted([] { return getcwd(nullptr, 0); }), &std::free);
  if (!cwd) return "getwd: " + errnoText(errno);
  out = cwd.get();
  return std::nullopt;
}

std::optional<std::string> absolutePath(std::string_view path, std::string& out) {
  if (path.starts_with('/')) {
    out = cleanPath(path);
    return std::nullopt;
  }
  std::string directory;
  if (auto error = workingDirectory(directory)) return error;
  // A working directory of "/" makes this "//name"; cleanPath drops the empty element. An empty
  // path gives the working directory itself.
  directory += '/';
  directory += path;
  out = cleanPath(directory);
  return std::nullopt;
}

}  // namespace tolvane
