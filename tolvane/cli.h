// Command-line options: the process-wide option values, the parser and its texts.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

class FlagSet;

extern bool helpFlag;
extern std::string configFlag;

// The process's argument vector, recorded by main before handleCliFlags runs.
void setProcessArguments(int argc, char** argv);

// Resets helpFlag and defines -h, then resets configFlag and defines -c, on `flags`.
void defineCliFlags(FlagSet& flags);

// Defines -h and -c on the process-wide option set and parses the arguments
// after the invocation name. Ends the process on a parse error (status 2) and
// on the parser's own help request (status 0).
void handleCliFlags();

// The help text printed for -h.
extern const std::string_view helpText;

}  // namespace tolvane
