// Resolution of scalar text to its YAML reading: null, bool, integers, floats, dates, text.
#pragma once

#include <string_view>

#include "yaml/reading.h"

namespace yaml {

// Resolves the text of a plain scalar (or of one with a standard tag) by its
// first character: the fixed words (y, yes, true, on, n, no, false, off, null,
// ~, the empty text, .nan, .inf and their capitalised forms); for a digit or a
// sign also a date, an integer (decimal, 0x, 0o, 0b, or octal after a leading
// 0, with every "_" ignored), an unsigned integer above INT64_MAX, a finite
// decimal float; for "." only a float. Anything else is Str. Dates are tried
// only when `allowDate` is set. Allocates only for text that holds a "_" and
// is too long for the small-string buffer.
Resolved resolveScalar(std::string_view text, bool allowDate = true);

// Whether resolveScalar(text) reads null, found without resolving the rest:
// what a key needs to know.
bool resolvesToNull(std::string_view text);

}  // namespace yaml
