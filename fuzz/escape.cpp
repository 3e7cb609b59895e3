// libFuzzer entry: raw bytes as text-element content.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane::fuzz;
  abortOn(checkEscape(asText(data, size)));
  return 0;
}
