// Huge-page advice for large blocks, on systems that have it; nothing elsewhere.
#include "io/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tolvane {

void adviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Below a few huge pages the advice saves too few faults to be worth a call.
  constexpr std::size_t worthwhile = 4 << 20;
  if (size < worthwhile) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + size) & ~(page - 1);
  // A refusal leaves the block as it was, which is still right.
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace tolvane
