// libFuzzer entry: raw bytes split on NUL as the command-line arguments.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane::fuzz;
  abortOn(checkFlags(asText(data, size)));
  return 0;
}
