// The line rule of syntax-error messages.
#include "yaml/syntax_error.h"

namespace yaml {

// Settles on a single line number, where 0 means the message names no line, then builds the text
// around it.
std::string syntaxErrorMessage(ProblemClass problemClass, std::size_t problemLine,
                               std::size_t contextLine, std::string_view problem) {
  std::size_t line = 0;
  if (problemClass != ProblemClass::Encoding) {
    // A zero problemLine gives contextLine unchanged, even for Token; a problemLine of 4 gives 5
    // for Token but 4 for Structure.
    if (problemLine == 0)
      line = contextLine;
    else
      line = problemLine + (problemClass == ProblemClass::Token ? 1 : 0);
  }
  std::string message = "yaml: ";
  if (line != 0) message += "line " + std::to_string(line) + ": ";
  message += problem;
  return message;
}

}  // namespace yaml
