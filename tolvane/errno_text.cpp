// The system's lower-case description of an error number.
#include "tolvane/errno_text.h"

#include <string.h>

namespace tolvane {

std::string errnoText(int error) {
#if defined(__GLIBC__)
  // Unlike strerror, strerrordesc_np is not localised and gives no text for unknown numbers.
  const char* description = ::strerrordesc_np(error);
#else
  // Elsewhere (the playground's C library) strerror, which the engine never reaches.
  const char* description = ::strerror(error);
#endif
  if (description == nullptr || *description == '\0') return "errno " + std::to_string(error);
  std::string text = description;
  if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace tolvane
