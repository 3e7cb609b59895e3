// Command-line options: their values, the parser's outcome and the help text.
#include "tolvane/cli.h"

#include <unistd.h>

#include "io/descriptor.h"
#include "tolvane/errno_text.h"

namespace tolvane {

// Turns the command line into a CliOutcome and writes the help text. handleCliFlags registers the
// options through defineCliFlags, parses, and leaves any usage listing in the outcome for its
// caller. printHelp is separate from that path and does the writing to standard output.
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

}  // namespace

void defineCliFlags(FlagSet& flags, CliOptions& options) {
  flags.defineBool("h", &options.helpFlag, false, "output help");
  flags.defineText("c", &options.configFlag, defaultConfigFile, "config file");
}

CliOutcome handleCliFlags(std::span<const std::string_view> arguments) {
  CliOutcome outcome;
  FlagSet flags;
  // The flag set receives the addresses of fields in outcome.options, so parsing fills the
  // returned value directly.
  defineCliFlags(flags, outcome.options);
  const std::string_view invocationName = arguments.empty() ? std::string_view{} : arguments[0];
  // An empty span is passed on unchanged, since subspan(1) on it would be undefined; {"tolvane",
  // "-h"} leaves just {"-h"} to parse.
  ParseOutcome parsed = flags.parse(arguments.empty() ? arguments : arguments.subspan(1));
  outcome.status = parsed.status;
  switch (parsed.status) {
    case ParseStatus::ok:
      break;
    case ParseStatus::helpRequested:
      outcome.listing = flags.usage(invocationName);
      break;
    case ParseStatus::error:
      outcome.listing = std::move(parsed.message) + "\n" + flags.usage(invocationName);
      break;
  }
  return outcome;
}

std::optional<Message> printHelp() {
  // Zero means the write succeeded; another value is the error number to describe.
  if (int error = Descriptor::borrow(STDOUT_FILENO).writeAll(helpText))
    return "handleCliFlags: unable to write to standard output: " + errnoText(error);
  return std::nullopt;
}

}  // namespace tolvane
