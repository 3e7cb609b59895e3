// Resolution of scalar text to its YAML reading: null, bool, integers, floats, dates, text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yaml {

enum class Reading : std::uint8_t { Null, Bool, Int, Uint, Float, Timestamp, Str };

// Sixteen bytes, so that it is returned and passed in registers: a reading
// is made for nearly every scalar.
struct Resolved {
  Reading reading = Reading::Str;
  bool boolean = false;  // Bool
  union {
    std::int64_t integer = 0;        // Int: the whole signed 64-bit range
    std::uint64_t unsignedInteger;   // Uint: only values above INT64_MAX
    double real;                     // Float (also +-inf and NaN from the fixed words)
  };
};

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

// True when `text` is one of the date forms (YYYY-M-D; that, "T" or "t",
// H:M:S with an optional fraction of 1 to 9 digits and a zone; that, spaces,
// H:M:S with an optional fraction and no zone) and names a real calendar day
// and time of day. The zone offset itself is not range-checked.
bool isTimestamp(std::string_view text);

// Standard base64 (A-Z a-z 0-9 + /) with required "=" padding; line feeds and
// carriage returns are skipped anywhere. Empty optional for any other
// character, a length that is not a multiple of 4, or misplaced padding.
// Unused bits of the last group need not be zero.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace yaml
