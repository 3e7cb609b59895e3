// Huge-page advice over the aligned inside of a block: pages it shares with others are left alone.
#include "yaml/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace yaml {

void adviseHugePages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(hugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace yaml
