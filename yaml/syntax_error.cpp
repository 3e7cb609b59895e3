// The line rule of syntax-error messages.
#include "yaml/syntax_error.h"

namespace yaml {

std::string syntaxErrorMessage(ProblemClass problemClass, std::size_t problemLine,
                               std::size_t contextLine, std::string_view problem) {
  // A problem on the first line takes its context's; an encoding problem names no line.
  const std::size_t line =
      problemLine == 0 ? contextLine : problemLine + (problemClass == ProblemClass::Token ? 1 : 0);
  std::string message = "yaml: ";
  if (line != 0 && problemClass != ProblemClass::Encoding) message += "line " + std::to_string(line) + ": ";
  message += problem;
  return message;
}

}  // namespace yaml
