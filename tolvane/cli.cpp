// Command-line options: the process-wide option values, the parser and its texts.
#include "tolvane/cli.h"

#include <unistd.h>

#include <span>
#include <vector>

#include "tolvane/exit_status.h"
#include "tolvane/flag_set.h"
#include "tolvane/write_all.h"

namespace tolvane {

bool helpFlag = false;
std::string configFlag;

const std::string_view helpText =
    "tolvane [options]\n"
    "\n"
    "A Marrowgate inspired political compass generator with SVG output.\n"
    "\n"
    "Options:\n"
    "  -h    output help\n";

namespace {

// The configuration file's default name: the program's name followed by ".yml".
constexpr std::string_view defaultConfigFile = "tolvane.yml";

std::vector<std::string_view> processArguments;

FlagSet& processFlags() {
  static FlagSet flags;
  return flags;
}

}  // namespace

void setProcessArguments(int argc, char** argv) { processArguments.assign(argv, argv + argc); }

void defineCliFlags(FlagSet& flags) {
  flags.defineBool("h", &helpFlag, false, "output help");
  flags.defineText("c", &configFlag, defaultConfigFile, "config file");
}

void handleCliFlags() {
  FlagSet& flags = processFlags();
  defineCliFlags(flags);
  const std::span<const std::string_view> arguments(processArguments);
  const std::string_view invocationName = arguments.empty() ? std::string_view{} : arguments[0];
  const ParseOutcome outcome = flags.parse(arguments.empty() ? arguments : arguments.subspan(1));
  // Failed writes of these texts are ignored: the exit status says what happened.
  switch (outcome.status) {
    case ParseStatus::ok:
      return;
    case ParseStatus::helpRequested:
      writeAll(STDERR_FILENO, flags.usage(invocationName));
      exitProcess(ExitStatus::success);
    case ParseStatus::error:
      writeAll(STDERR_FILENO, outcome.message + "\n" + flags.usage(invocationName));
      exitProcess(ExitStatus::usage);
  }
}

}  // namespace tolvane
