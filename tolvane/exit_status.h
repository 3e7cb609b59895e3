// The process's exit statuses, named once for every path that ends the run.
#pragma once

namespace tolvane {

enum class ExitStatus : int {
  success = 0,  // help text, the parser's help request, document written
  failure = 1,  // a load, a write or an allocation failed
  usage = 2,    // an option parse error
};

constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace tolvane
