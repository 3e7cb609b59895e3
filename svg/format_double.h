// The %g form of a double: shortest round-trip digits, exponential
// below 1e-4 and from 1e6 on, plain otherwise.
#pragma once

#include <cstddef>

namespace svg {

// Room that formatG needs at `out`; no result is longer.
inline constexpr std::size_t formatGCapacity = 32;

// Writes `value` at `out` (which has formatGCapacity bytes of room) in the
// shortest decimal form that reads back as the same double, and returns the end
// of the text: 270, 22.5, 0.0001, 123456, 1e+06, 1.234567e+06, 1.5e-05, -0.5, 0.
// Exponential when the decimal exponent is below -4 or 6 or more, with a sign and
// at least two exponent digits. Infinities and NaN, which the program never
// passes, come out as std::to_chars spells them ("inf", "-inf", "nan").
char* formatG(double value, char* out);

}  // namespace svg
