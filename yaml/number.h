// Integer and decimal float readings of scalar text from which every "_" is already gone.
#pragma once

#include <optional>
#include <string_view>

#include "yaml/reading.h"

namespace yaml {

// An Int, or a Uint above INT64_MAX, when `text` is an optionally signed
// decimal, 0x, 0o, 0b or leading-0 octal integer within range (no minus sign
// for a Uint). Nothing for anything else, values out of range included.
std::optional<Resolved> readInteger(std::string_view text);

// The value of `text` in decimal float form (sign, digits with an optional
// fraction or a fraction alone, optional exponent), when it is finite. A value
// too small for a double reads as zero or its nearest denormal.
std::optional<double> readFloat(std::string_view text);

}  // namespace yaml
