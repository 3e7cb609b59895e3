// The date and time forms a scalar may take.
#pragma once

#include <string_view>

namespace yaml {

// True when `text` is one of the date forms (YYYY-M-D; that, "T" or "t",
// H:M:S with an optional fraction of 1 to 9 digits and a zone; that, spaces,
// H:M:S with an optional fraction and no zone) and names a real calendar day
// and time of day. The zone offset itself is not range-checked.
bool isTimestamp(std::string_view text);

}  // namespace yaml
