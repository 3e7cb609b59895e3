// Replays every file of the fuzz corpora through the fuzz target bodies, so past findings stay fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"

namespace {

namespace fs = std::filesystem;
using Body = tolvane::fuzz::Finding (*)(std::string_view);

std::vector<fs::path> corpusFiles(std::string_view target) {
  const fs::path folder = fs::path(TOLVANE_SOURCE_DIR) / "fuzz" / "corpus" / target;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replay(std::string_view target, Body body) {
  const std::vector<fs::path> files = corpusFiles(target);
  // An empty folder would let a moved corpus pass unnoticed.
  ASSERT_FALSE(files.empty()) << "no corpus for " << target;
  for (const fs::path& file : files) {
    const std::string content = contentOf(file);
    // As libFuzzer hands it over: an empty input comes without a data pointer.
    const tolvane::fuzz::Finding finding = body(tolvane::fuzz::asText(
        reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    EXPECT_FALSE(finding) << file.filename().string() << ": " << finding.value_or("");
  }
}

TEST(FuzzCorpus, Decode) { replay("decode", tolvane::fuzz::checkDecode); }
TEST(FuzzCorpus, Escape) { replay("escape", tolvane::fuzz::checkEscape); }
TEST(FuzzCorpus, Flags) { replay("flags", tolvane::fuzz::checkFlags); }

// The flags corpus depends on this reading: each NUL ends one argument.
TEST(FuzzCorpus, SplitArgumentsOnNul) {
  using V = std::vector<std::string_view>;
  using namespace std::string_view_literals;
  EXPECT_EQ(tolvane::fuzz::splitArguments(""), V{});
  EXPECT_EQ(tolvane::fuzz::splitArguments("-h"), V{"-h"});
  EXPECT_EQ(tolvane::fuzz::splitArguments("-c\0x\0"sv), (V{"-c", "x", ""}));
  EXPECT_EQ(tolvane::fuzz::splitArguments("\0"sv), (V{"", ""}));
}

}  // namespace
