// Command-line options: their values, the parser's outcome and the help text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tolvane/flag_set.h"
#include "tolvane/message.h"

namespace tolvane {

// The values the options set.
struct CliOptions {
  bool helpFlag = false;
  std::string configFlag;
};

// What the command line asks for.
struct CliOutcome {
  ParseStatus status = ParseStatus::ok;
  // As parsed; for a parse error, the options before the bad one are applied.
  CliOptions options;
  // For standard error: the usage listing for a help request, and the message,
  // a line feed and the usage listing for a parse error; empty otherwise.
  std::string listing;
};

// Defines -h on `flags`, setting options.helpFlag to false, then -c, setting
// options.configFlag to its default; `options` must outlive the parsing.
void defineCliFlags(FlagSet& flags, CliOptions& options);

// Parses `arguments`: the invocation name (which the usage listing names),
// then the options. Writes nothing.
CliOutcome handleCliFlags(std::span<const std::string_view> arguments);

// The help text printed for -h.
extern const std::string_view helpText;

// Writes the help text to standard output; returns the message of a failed write.
std::optional<Message> printHelp();

}  // namespace tolvane
