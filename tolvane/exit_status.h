// The process's exit statuses, named once for every path that ends the run.
#pragma once

#include <cstdlib>

namespace tolvane {

enum class ExitStatus : int {
  success = 0,  // help text, the parser's help request, document written
  failure = 1,  // the configuration could not be loaded
  usage = 2,    // an option parse error
};

constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

[[noreturn]] inline void exitProcess(ExitStatus status) { std::exit(exitCode(status)); }

}  // namespace tolvane
