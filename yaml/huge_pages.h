// Huge-page advice for large lists, whose page faults would otherwise be one per 4 KiB.
#pragma once

#include <cstddef>

namespace yaml {

// Lists of at least this many bytes are worth the advice.
inline constexpr std::size_t hugePageAdviceMinimum = std::size_t{4} << 20;

// Asks the kernel to back the whole 2 MiB pages inside the `bytes` bytes at
// `data` with transparent huge pages. Only advice: where the kernel has none
// or declines, nothing changes.
void adviseHugePages(const void* data, std::size_t bytes);

}  // namespace yaml
