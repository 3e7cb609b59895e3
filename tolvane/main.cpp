// Entry point: options, help, configuration, compass.
#include <csignal>
#include <string_view>

#include "tolvane/cli.h"
#include "tolvane/compass.h"
#include "tolvane/config.h"
#include "tolvane/exit_status.h"
#include "tolvane/fatal.h"
#include "tolvane/write_all.h"

int main(int argc, char** argv) {
  // A parent may have left the broken-pipe signal ignored; a closed reader must still end us.
  std::signal(SIGPIPE, SIG_DFL);
  tolvane::setProcessArguments(argc, argv);
  tolvane::handleCliFlags();
  if (tolvane::helpFlag) {
    tolvane::writeAll(1, tolvane::helpText);
    return tolvane::exitCode(tolvane::ExitStatus::success);
  }
  tolvane::config cfg;
  if (auto error = tolvane::loadYAMLConfig(cfg)) tolvane::fatal(*error);
  if (auto error = tolvane::drawCompass(cfg)) tolvane::fatal(*error);
  return tolvane::exitCode(tolvane::ExitStatus::success);
}
