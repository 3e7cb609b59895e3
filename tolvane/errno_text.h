// The system's lower-case description of an error number.
#pragma once

#include <string>

namespace tolvane {

// "no such file or directory", ...; "errno N" where the system has no text.
std::string errnoText(int error);

}  // namespace tolvane
