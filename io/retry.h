// A system call repeated for as long as a signal interrupts it before it did anything.
#pragma once

#include <cerrno>
#include <type_traits>

namespace tolvane {

// Calls `call` again while it fails with EINTR and returns its last result.
// A call fails by returning a negative number, or a null pointer.
template <class Call>
auto retryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    bool failed = false;
    if constexpr (std::is_pointer_v<decltype(result)>)
      failed = result == nullptr;
    else
      failed = result < 0;
    if (!failed || errno != EINTR) return result;
  }
}

}  // namespace tolvane
