// Turning the configured path into a clean absolute one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Textual cleaning of a path that begins with "/": no repeated "/", no "."
// elements, ".." removed with the element before it, no trailing "/".
std::string cleanPath(std::string_view path);

// The working directory: $PWD when it is absolute and names ".", else the
// system's answer. Returns the reason ("stat .: ...", "getwd: ...") on failure.
std::optional<std::string> workingDirectory(std::string& out);

// Joins a relative `path` to the working directory and cleans the result.
std::optional<std::string> absolutePath(std::string_view path, std::string& out);

}  // namespace tolvane
