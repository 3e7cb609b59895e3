// The largest content the reader takes, and its message for larger content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace yaml {

// Offsets into the content are 32 bits wide: content of 2^32 - 1 bytes
// (4 GiB minus one) or more is refused with inputTooLarge.
inline constexpr std::size_t maxContentSize = std::numeric_limits<std::uint32_t>::max() - 1;

inline constexpr std::string_view inputTooLarge = "yaml: input is too large";

}  // namespace yaml
