// libFuzzer entry: raw bytes through our reader and libyaml, whose events must agree.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane::fuzz;
  abortOn(checkReaderDiff(asText(data, size)));
  return 0;
}
