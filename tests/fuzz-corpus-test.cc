// Replays every file of the fuzz corpora through the fuzz target bodies, so past findings stay fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/reader_diff.h"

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
TEST(FuzzCorpus, ReaderDiff) { replay("reader_diff", tolvane::fuzz::checkReaderDiff); }

// The flags corpus depends on this reading: each NUL ends one argument.
TEST(FuzzCorpus, SplitArgumentsOnNul) {
  using V = std::vector<std::string_view>;
  using namespace std::string_view_literals;
  EXPECT_EQ(tolvane::fuzz::splitArguments(""), V{});
  EXPECT_EQ(tolvane::fuzz::splitArguments("-h"), V{"-h"});
  EXPECT_EQ(tolvane::fuzz::splitArguments("-c\0x\0"sv), (V{"-c", "x", ""}));
  EXPECT_EQ(tolvane::fuzz::splitArguments("\0"sv), (V{"", ""}));
}

// The differential target is only as good as what it still compares: each
// class it leaves out is recognised, and ordinary YAML is not left out.
TEST(ReaderDiff, LeavesOutItsClassesOnly) {
  namespace apart = tolvane::fuzz::apart;
  using namespace std::string_view_literals;
  struct Case {
    std::string_view input;
    bool (*inClass)(std::string_view);
  };
  const Case classes[] = {
      {"[a?b]", apart::questionMarkInFlow},
      {"{a: [b]}\n? c", apart::questionMarkInFlow},
      {"[a:, b]", apart::colonBeforeFlowIndicator},
      {"{a:}", apart::colonBeforeFlowIndicator},
      {"[x, :?]", apart::colonBeforeFlowIndicator},
      {"!a,b c", apart::flowIndicatorInTag},
      {"[!t]", apart::flowIndicatorInTag},
      {"!<x{y}> z", apart::flowIndicatorInTag},
      {"\"a\\/b\"", apart::slashOrQuoteEscape},
      {"\"it\\'s\"", apart::slashOrQuoteEscape},
      {"a: \xEF\xBB\xBF", apart::innerByteOrderMark},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", apart::innerByteOrderMark},
      {"\xFF\xFE" "a\0\xFF\xFE"sv, apart::innerByteOrderMark},
      {"\xFE\xFF\0a\xFE\xFF"sv, apart::innerByteOrderMark},
      {"%YAML 1.2\n--- a", apart::versionOtherThan11},
      {"%YAML 1.10\n--- a", apart::versionOtherThan11},
      {"%YAML\t2.1\n--- a", apart::versionOtherThan11},
      {"[]", apart::keylessFlowCollection},
      {"{ \t\r\n}", apart::keylessFlowCollection},
      {"[ # note\n] x", apart::keylessFlowCollection},
      {"[\xE2\x80\xA8]: x", apart::keylessFlowCollection},
      {"[,]: x", apart::keylessFlowCollection},
      {"{: b}: c", apart::keylessFlowCollection},
      {"[? a]: b", apart::keylessFlowCollection},
      {"[- a]: b", apart::keylessFlowCollection},
  };
  for (const Case& c : classes) {
    EXPECT_TRUE(c.inClass(c.input)) << c.input;
    EXPECT_TRUE(apart::deliberately(c.input, yaml::decodeInput(c.input).text)) << c.input;
  }
  EXPECT_TRUE(apart::deepEnough(std::string(yaml::maxDepth + 1, '[')));

  const std::string_view ordinary[] = {
      "width: 600\npoints:\n  - name: A\n    x: 1\n",
      "[a, b]: c",
      "{a: b, c: [d, e]}",
      "[a:b, c]: e",
      "? a\n: b",
      "&x !!str a: *x",
      "!<tag:x> a",
      "'it''s': \"\\u00e9\\n\"",
      "%YAML 1.1\n--- a",
      "\xEF\xBB\xBF" "a: b",
      "- [a, -b]\n- {a: b}: c",
  };
  for (std::string_view input : ordinary)
    EXPECT_FALSE(apart::deliberately(input, yaml::decodeInput(input).text)) << input;
}

// Both readings keep every field compared: two inputs that differ in one
// field, read one by each reader, make a finding; the same input does not.
TEST(ReaderDiff, SeesEachField) {
  using namespace tolvane::fuzz;
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"a: b", "a: c"},              // value
      {"a: b", "a: 'b'"},            // style
      {"a: |\n b\n", "a: >\n b\n"},  // style of a block scalar
      {"&x a: b", "&y a: b"},        // anchor
      {"*x", "*y"},                  // an alias's name
      {"!x a: b", "!y a: b"},        // tag
      {"a: b", "!!str a: b"},        // a tag where there is none
      {"a: b", "\na: b"},            // line
      {"a: [b]", "a: \n- b"},        // flow or block
      {"a", "[a]"},                  // kind
      {"a: b", "a: b\nc"},           // a failure
  };
  for (const auto& [first, second] : pairs) {
    const yaml::Input input = yaml::decodeInput(first);
    const Reading ours = detail::readOurs(input);
    EXPECT_FALSE(detail::compare(input, ours, detail::readLibyaml(first))) << first;
    EXPECT_TRUE(detail::compare(input, ours, detail::readLibyaml(second))) << first << " | " << second;
    const yaml::Input other = yaml::decodeInput(second);
    EXPECT_TRUE(detail::compare(input, detail::readOurs(other), detail::readLibyaml(first)))
        << second << " | " << first;
  }
}

}  // namespace
