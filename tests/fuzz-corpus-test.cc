// Replays every file of the fuzz corpora through the fuzz target bodies, so past findings stay fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/reader_apart.h"
#include "fuzz/reader_diff.h"
#include "fuzz/reader_events.h"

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
// class lets the readers part only from the place where it applies, and
// ordinary YAML, or a class's look-alike, is compared in full.
TEST(ReaderDiff, PartsOnlyWhereAClassApplies) {
  namespace apart = tolvane::fuzz::apart;
  const auto partingOf = [](std::string_view bytes) { return apart::firstParting(bytes, yaml::decodeInput(bytes)); };
  struct Case {
    std::string input;
    std::string_view name;
    std::uint64_t index;  // in characters
  };
  const std::string nearWindow = "a: " + std::string(506, 'x') + "\xEF\xBB\xBF";
  const Case classes[] = {
      {"[a?b]", "questionMarkInFlow", 0},
      {"- x\n- [y, &a !t b ?c]", "questionMarkInFlow", 6},
      {"&d\n{k?#}:", "questionMarkInFlow", 0},
      {"[a:, b]", "colonBeforeFlowIndicator", 1},
      {"{x: 1, &a y:}", "colonBeforeFlowIndicator", 7},
      {"!a,b c", "flowIndicatorInTag", 0},
      {"a: [x, !t,y]", "flowIndicatorInTag", 3},
      {"a: [x, !<t>, y]", "flowIndicatorInTag", 3},
      {"k: !!,b c", "flowIndicatorInTag", 3},
      {"a: [&x !t] y", "flowIndicatorInTag", 4},
      // Inside flow collections, from the outermost one and the properties before it.
      {"?\n[?!,0 ]:", "flowIndicatorInTag", 2},
      {"!\n[!,] }:", "flowIndicatorInTag", 0},
      {"[[x, !t,y]]: b", "flowIndicatorInTag", 0},
      {"- &a [x, !t,y]\n", "flowIndicatorInTag", 2},
      {"a: \"b\\/c\"", "slashOrQuoteEscape", 3},
      {"- x\n- \"it\\'s\"", "slashOrQuoteEscape", 6},
      {"%TAG ! e\n---\n!%00", "nulFirstInPrimarySuffix", 13},
      {"a: [b, &x !%00c d]", "nulFirstInPrimarySuffix", 7},
      {"a: b\n\xEF\xBB\xBF" "c: d", "innerByteOrderMark", 5},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", "innerByteOrderMark", 0},
      {nearWindow, "innerByteOrderMark", 509},
      {"%YAML 1.2\n--- a", "refusedVersion", 0},
      {"%YAML 001.1\n--- a", "refusedVersion", 0},
      // One that ends the document before it, which libyaml reads and our reader refuses.
      {"a: |+\na: |1+\n%YAML 204.1", "refusedVersion", 13},
      {"points: {\n  }\n%YAML 1.1202\n: ?\n", "refusedVersion", 14},
      {"a: " + std::string(yaml::maxDepth + 1, '['), "deeperThanLimit", 3 + yaml::maxDepth},
      {"[,]: x", "keylessFlowCollection", 0},
      {"a: b\n[: c]: d", "keylessFlowCollection", 5},
      {"- {? a}: b", "keylessFlowCollection", 2},
      {"[] x: y", "keylessFlowCollection", 0},
      {"{]: a", "keylessFlowCollection", 0},
      {"{? a}&b ?", "keylessFlowCollection", 0},
  };
  for (const Case& c : classes) {
    const auto parting = partingOf(c.input);
    ASSERT_TRUE(parting) << c.input;
    EXPECT_EQ(parting->name, c.name) << c.input;
    EXPECT_EQ(parting->place.index, c.index) << c.input;
  }

  const std::string ordinary[] = {
      "width: 600\npoints:\n  - name: A\n    x: 1\n",
      "points:\n- {}\nwidth: 10",
      "x:\n  y:\n  - []\n  z: 1",
      "x:\n  - [\n    ]\nk: 1",
      "[]: x",
      "{ }: x\n[]: y\n",
      "[a, b]: c",
      "[, a]",
      "a?b: c",
      "{a: [b]}\n? c",
      "[a:b, c]: e",
      "&x !!str a: *x",
      "!<tag:x> a",
      "%TAG ! e\n--- ! a",
      "%TAG ! e\n--- !%41 a",
      "%TAG !e! x\n--- !e!%00 a",
      "[!t x, a]",
      "%TAG !a! tag:x,1:\n--- !a!b c",
      "'it''s': \"\\u00e9\\n\\\\/\"",
      "'a\\/b': 'c\\'",
      "%YAML 1.1\n--- a",
      "\xEF\xBB\xBF" "a: b",
      "a: \xEF\xBB\xBF" "b\nc: d\n",
      "a: x" + std::string(200, ' ') + "\xEF\xBB\xBF" "y z\n",
      "- " + std::string(2 * yaml::maxDepth, 'x'),
      std::string(yaml::maxDepth, '[') + std::string(yaml::maxDepth, ']'),
  };
  for (const std::string& input : ordinary) EXPECT_FALSE(partingOf(input)) << input;
}

// Up to the parting every event and mark counts, and a reader that stops
// before it while the other goes on is a finding; past it nothing is.
TEST(ReaderDiff, ComparesUpToTheParting) {
  using namespace tolvane::fuzz;
  struct Case {
    std::string_view ours, theirs;
    std::optional<Place> parting;
    bool finding;
  };
  const Case cases[] = {
      {"a: b\nc: d", "a: b\nc: e", Place{8, 1, 3}, false},  // the values start at the parting
      {"a: b\nc: d\n", "a: b\nc: e\n", Place{10, 2, 0}, true},
      {"a: b\nc: d", "a: b\nc: e", std::nullopt, true},
      {"a: b\n]", "a: b\nc: d", Place{8, 1, 3}, true},  // ours fails before it, libyaml reads on
      {"a: b\nc: d", "a: b\n]", Place{8, 1, 3}, true},
      {"a: b\nc: [d", "a: b\nc: d", Place{8, 1, 3}, false},  // ours fails past it
      // A mapping that a key on the parting's line starts, and a scalar across it.
      {"a: b", "a  b", Place{3, 0, 3}, false},
      {"a: b", "a  b", std::nullopt, true},
      {"!t\na: b", "!t\n...", Place{3, 1, 0}, false},  // a tag before it, of what follows
  };
  for (const Case& c : cases) {
    const yaml::Input input = yaml::decodeInput(c.ours);
    std::optional<apart::Parting> parting;
    if (c.parting) parting = apart::Parting{*c.parting, "test"};
    const Finding finding = detail::compare(input, detail::readOurs(input), detail::readLibyaml(c.theirs), parting);
    EXPECT_EQ(finding.has_value(), c.finding) << c.ours << " | " << c.theirs << " | " << finding.value_or("");
  }
}

// Both readings keep every field compared: two inputs that differ in one
// field, read one by each reader, make a finding; the same input does not.
TEST(ReaderDiff, SeesEachField) {
  using namespace tolvane::fuzz;
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"a: b", "a: c"},                      // value
      {"a: b", "a: 'b'"},                    // style
      {"a: |\n b\n", "a: >\n b\n"},          // style of a block scalar
      {"&x a: b", "&y a: b"},                // anchor
      {"*x", "*y"},                          // an alias's name
      {"!x a: b", "!y a: b"},                // tag
      {"a: b", "!!str a: b"},                // a tag where there is none
      {"a: b", "\na: b"},                    // line
      {"a: b", "a:  b"},                     // column and index
      {"a: |\n b\n", "a: |\n b\n\n"},        // where a scalar ends
      {"a: [b]", "a: \n- b"},                // flow or block
      {"a", "[a]"},                          // kind
      {"a: b", "a: b\nc"},                   // a failure
  };
  for (const auto& [first, second] : pairs) {
    const yaml::Input input = yaml::decodeInput(first);
    const Reading ours = detail::readOurs(input);
    EXPECT_FALSE(detail::compare(input, ours, detail::readLibyaml(first), std::nullopt)) << first;
    EXPECT_TRUE(detail::compare(input, ours, detail::readLibyaml(second), std::nullopt))
        << first << " | " << second;
    const yaml::Input other = yaml::decodeInput(second);
    EXPECT_TRUE(detail::compare(other, detail::readOurs(other), detail::readLibyaml(first), std::nullopt))
        << second << " | " << first;
  }
}

}  // namespace
