// Entry point: the one place where outcomes become output and exit statuses.
#include <unistd.h>

#include <csignal>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "io/descriptor.h"
#include "tolvane/cli.h"
#include "tolvane/compass.h"
#include "tolvane/config.h"
#include "tolvane/exit_status.h"
#include "tolvane/fatal.h"

namespace tolvane {
namespace {

ExitStatus fail(const Message& message) {
  logFatal(message.pieces());
  return ExitStatus::failure;
}

ExitStatus run(std::span<const std::string_view> arguments) {
  const CliOutcome cli = handleCliFlags(arguments);
  if (cli.status != ParseStatus::ok) {
    // A listing that standard error does not take leaves only the status to tell.
    if (Descriptor::borrow(STDERR_FILENO).writeAll(cli.listing) != 0) return ExitStatus::failure;
    return cli.status == ParseStatus::error ? ExitStatus::usage : ExitStatus::success;
  }
  if (cli.options.helpFlag) {
    if (auto error = printHelp()) return fail(*error);
    return ExitStatus::success;
  }
  config cfg;
  if (auto error = loadYAMLConfig(cli.options.configFlag, cfg)) return fail(*error);
  if (auto error = drawCompass(cfg)) return fail(*error);
  return ExitStatus::success;
}

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  // A parent may have left the broken-pipe signal ignored; a closed reader must still end us.
  std::signal(SIGPIPE, SIG_DFL);
  try {
    const std::vector<std::string_view> arguments(argv, argv + argc);
    return tolvane::exitCode(tolvane::run(arguments));
  } catch (const std::bad_alloc&) {
    static constexpr std::string_view outOfMemory[] = {"tolvane: out of memory"};
    tolvane::logFatal(outOfMemory);
    return tolvane::exitCode(tolvane::ExitStatus::failure);
  }
}
