// Hostile configurations: deep nesting, alias bombs, huge scalars and mappings end in their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tolvane/config.h"

namespace tolvane {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string decodeMessage(const std::string& content, config& cfg) {
  return decodeConfig(content, cfg).value_or("");
}

// The reader's own tests stop nesting past its limit; a tree at the limit
// comes through to the decoder, which reports what its root is.
TEST(Hostile, NestingAtTheLimitReachesTheDecoder) {
  config cfg;
  EXPECT_EQ(decodeMessage(repeat("[", 10000) + repeat("]", 10000), cfg),
            "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!seq into tolvane::config");
}

TEST(Hostile, MergesNestedOrChainedThroughAliasesDecode) {
  config cfg;
  EXPECT_EQ(decodeMessage(repeat("<<: {", 1) + repeat("<<: {", 9998) + "width: 5" +
                              repeat("}", 9999),
                          cfg),
            "");
  EXPECT_EQ(cfg.Width, 5);

  // Each anchored mapping merges the one before: a chain as long as the file.
  // Defined under keys of their own, the keys keep the share of aliased nodes low.
  std::string chain = "m0: &m0 {height: 7}\n";
  for (int i = 1; i < 50000; ++i)
    chain += "m" + std::to_string(i) + ": &m" + std::to_string(i) + " {<<: *m" +
             std::to_string(i - 1) + "}\n";
  std::string message = decodeMessage(chain + "<<: *m49999\n", cfg);
  EXPECT_TRUE(message.starts_with("yaml: unmarshal errors:\n  line 1: field m0 not found"));
  EXPECT_TRUE(message.ends_with("line 50000: field m49999 not found in type tolvane::config"));

  // Defined where nothing decodes them, nearly every node comes through an alias.
  std::string hidden = "defs:\n  - &m0 {height: 7}\n";
  for (int i = 1; i < 50000; ++i)
    hidden += "  - &m" + std::to_string(i) + " {<<: *m" + std::to_string(i - 1) + "}\n";
  EXPECT_EQ(decodeMessage(hidden + "<<: *m49999\n", cfg), "yaml: document contains excessive aliasing");
}

// Nine levels of nine aliases: decoded, it would visit nine to the ninth nodes.
std::string aliasBomb(bool merged) {
  std::string text = "a: &a {width: 1}\n";
  for (char level = 'b'; level <= 'i'; ++level) {
    std::string previous = "*" + std::string(1, char(level - 1));
    text += std::string(1, level) + ": &" + std::string(1, level) +
            (merged ? " {<<: [" : " [") + repeat(previous + ", ", 8) + previous +
            (merged ? "]}\n" : "]\n");
  }
  return text;
}

TEST(Hostile, AliasBombsStopOrAreNotDecoded) {
  config cfg;
  // Under keys that match no field nothing is decoded but the keys.
  std::string unknown = aliasBomb(true);
  std::string expected = "yaml: unmarshal errors:";
  for (char level = 'a'; level <= 'i'; ++level)
    expected += "\n  line " + std::to_string(level - 'a' + 1) + ": field " + level +
                " not found in type tolvane::config";
  EXPECT_EQ(decodeMessage(unknown, cfg), expected);

  EXPECT_EQ(decodeMessage(aliasBomb(true) + "<<: *i\n", cfg),
            "yaml: document contains excessive aliasing");
  EXPECT_EQ(cfg.Width, 0);
  // Lists of lists go no deeper than the point records they fail to be.
  EXPECT_EQ(decodeMessage("points: &p [" + repeat("*p, ", 1) + "]\n", cfg),
            "yaml: anchor 'p' value contains itself");
}

TEST(Hostile, HugeScalarsAndMappings) {
  config cfg;
  const std::string big(50u << 20, 'x');
  EXPECT_EQ(decodeMessage("axis:\n  top: " + big + "\n", cfg), "");
  EXPECT_EQ(cfg.Axis.Top.size(), big.size());

  EXPECT_EQ(decodeMessage("points: [" + repeat("{name: p, x: 1, y: 2}, ", 400000) + "]\n", cfg), "");
  EXPECT_EQ(cfg.Points.size(), 400000u);

  std::string keys;
  for (int i = 0; i < 50000; ++i) keys += "k" + std::to_string(i) + ": 1\n";
  auto message = decodeMessage(keys, cfg);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 50000);
  EXPECT_TRUE(message.ends_with("line 50000: field k49999 not found in type tolvane::config"));
}

// Every tagged node refers to its %TAG prefix instead of holding the expanded
// tag: thousands of kilobyte-long tags decode to the right points, the last
// ones included.
TEST(Hostile, LongTagPrefixesOnManyNodesDecodeExactly) {
  const std::string prefix(1000, 'p');
  std::string content = "%TAG !x! tag:" + prefix + "\n---\npoints:\n";
  constexpr int points = 4100;
  for (int i = 0; i < points; ++i)
    content += "  - {name: !x!n" + std::to_string(i) + " p" + std::to_string(i) + ", x: " +
               std::to_string(i) + ", y: " + std::to_string(2 * i) + "}\n";
  config cfg;
  ASSERT_EQ(decodeMessage(content, cfg), "");
  ASSERT_EQ(cfg.Points.size(), std::size_t{points});
  for (int i : {0, 4095, 4096, 4099}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cfg.Points[i].Name, "p" + std::to_string(i));
    EXPECT_EQ(cfg.Points[i].X, i);
    EXPECT_EQ(cfg.Points[i].Y, 2 * i);
  }
}

}  // namespace
}  // namespace tolvane
