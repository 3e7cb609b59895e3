// What a scalar's text resolves to: the reading and its value.
#pragma once

#include <cstdint>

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

}  // namespace yaml
