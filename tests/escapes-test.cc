// The double-quoted escapes read apart from libyaml: "\/" refused, "\'" taken as an apostrophe.
#include <gtest/gtest.h>

#include <string>

#include "tolvane/config.h"
#include "yaml/escapes.h"

namespace {

// Tries the escape helpers alone, then the whole decoder. The helper tests pass in raw bytes and
// compare positions or counts; the last test runs small configurations through decodeConfig and
// compares both the message and the value left in the record.
TEST(Escapes, FindSlashEscapeSkipsEscapedBackslashes) {
  EXPECT_EQ(yaml::findSlashEscape(R"("a\/b")"), 2u);
  EXPECT_EQ(yaml::findSlashEscape(R"("a\\/b")"), std::string_view::npos);
  // The quote is at 0 and a at 1; bytes 2 and 3 pair up as an escaped backslash, so the slash
  // escape starts at 4.
  EXPECT_EQ(yaml::findSlashEscape(R"("a\\\/b")"), 4u);
  EXPECT_EQ(yaml::findSlashEscape(R"("a/b\")"), std::string_view::npos);
}

TEST(Escapes, ByteOffsetsCountCharactersAfterTheByteOrderMark) {
  yaml::ByteOffsets offsets("\xEF\xBB\xBF" "a\xC3\xA9\xE2\x82\xAC" "b");
  EXPECT_EQ(offsets.at(0), 3u);
  EXPECT_EQ(offsets.at(2), 6u);
  EXPECT_EQ(offsets.at(3), 9u);
}

TEST(Escapes, LineBreaksAsYamlCountsThem) {
  EXPECT_EQ(yaml::countLineBreaks("a\r\nb\rc\nd\xC2\x85" "e\xE2\x80\xA8"), 5u);
}

struct EscapeCase {
  std::string content;
  std::string message;  // empty when it loads
  std::string top;
};

TEST(Escapes, ThroughTheDecoder) {
  const EscapeCase cases[] = {
      {"axis: {top: \"\\/\"}\n", "yaml: found unknown escape character", ""},
      {"\naxis: {top: \"a\\\n  \\/\"}\n", "yaml: line 3: found unknown escape character", ""},
      {"axis: {top: \"\\\\/\"}\n", "", "\\/"},
      {"axis: {top: \"it\\'s \\'x\\' \\\"q\\\"\"}\n", "", "it's 'x' \"q\""},
      {"axis: {top: 'it\\'}\n", "", "it\\"},
      {"axis: {left: \"\\'\\'\", top: \"\\'\"}\n", "", "'"},
      {"axis: {top: \"\\'\"}\nwidth: \"\\'\"\n", "yaml: unmarshal errors:\n  line 2: cannot unmarshal !!str `'` into std::int64_t", ""},
  };
  for (const auto& c : cases) {
    tolvane::config cfg;
    auto error = tolvane::decodeConfig(c.content, cfg);
    EXPECT_EQ(error.value_or(""), c.message) << c.content;
    // Checked on failure too: the last case has a good top beside a bad width and still expects it
    // empty, so a failed decode leaves no partial value.
    EXPECT_EQ(cfg.Axis.Top, c.top) << c.content;
  }
}

}  // namespace
