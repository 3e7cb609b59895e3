// Tests of when the reader meets a bad byte under its 512-byte read windows, and of its byte-order-mark rules.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/yaml-reader-support.h"
#include "yaml/input.h"

namespace yaml {
namespace {

using support::expectMessages;
using support::readMessage;
using support::scalarTexts;

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

// Bytes [512, 1024) are the second window: a syntax error inside it loses to
// a bad byte anywhere inside it, and wins over one in the third.
TEST(YamlReadWindow, ALaterWindowIsDecodedWholeWhenFirstNeeded) {
  const std::string head = "a: b\n#" + repeat('x', 600) + "\n";  // 607 bytes
  const std::string error = head + "c: d: e\n#";                  // the ':' at 611
  ASSERT_EQ(error.size(), 616u);
  expectMessages({
      {error + repeat('y', 407) + "\xff", "yaml: invalid leading UTF-8 octet"},
      {error + repeat('y', 408) + "\xff", "yaml: line 3: mapping values are not allowed in this context"},
  });
}

// Runs of sixteen plain bytes are checked at once: every byte value, at
// every place in such a run, is still judged as it would be on its own.
TEST(YamlReadInput, EachByteIsJudgedInsideALongRun) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool plain = (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r';
    for (std::size_t at : {0u, 7u, 15u, 16u, 31u}) {
      std::string content(48, 'x');
      content[at] = static_cast<char>(byte);
      SCOPED_TRACE(std::to_string(byte) + " at " + std::to_string(at));
      EXPECT_EQ(decodeInput(content).problem == nullptr, plain);
    }
  }
}

// The scanner takes each token with its next four characters decoded, so a
// token starting within three characters of a window's end reads the next one.
TEST(YamlReadWindow, ATokenIsReadWithFourCharactersInHand) {
  auto tokenAt = [](std::size_t offset) {
    std::string text = repeat('#', offset - 1) + "\n@";
    return text + repeat(' ', 512 - text.size()) + "\xff";
  };
  expectMessages({
      {tokenAt(508), "yaml: line 2: found character that cannot start any token"},
      {tokenAt(509), "yaml: invalid leading UTF-8 octet"},
  });
}

TEST(YamlReadWindow, TheProblemMetFirstWins) {
  expectMessages({
      // A plain scalar is read on into the next window.
      {"a: " + repeat('b', 505) + "\xc3\nc: d\n", "yaml: invalid trailing UTF-8 octet"},
      {"a: " + repeat('b', 510) + "\xc3\nc: d\n", "yaml: invalid trailing UTF-8 octet"},
      // A problem at the start of the text needs nothing of the next window.
      {"\ta: " + repeat('b', 509) + "\xe4\xb8\nc: d\n", "yaml: found character that cannot start any token"},
      {"a: b\n}" + repeat('#', 510) + "\n\xc3\n", "yaml: line 1: did not find expected key"},
      {"a: b\n\t" + repeat('#', 521) + "\n\xc3\n", "yaml: line 2: found a tab character that violates indentation"},
      {"...\n" + repeat('#', 507) + "\n\xff\n", "yaml: did not find expected node content"},
  });
}

// A character cut by the end of a window is decoded with the next one, which
// then reads 512 bytes less what was left over.
TEST(YamlReadWindow, ACharacterAcrossTheBoundaryShiftsTheNextWindow) {
  auto file = [](std::size_t firstComment, std::size_t secondComment) {
    return "a: b\n#" + repeat('x', firstComment) + "\xc3\xa9\n#" + repeat('y', secondComment) +
           "\n---\n\xff\n";
  };
  const std::string across = file(505, 503), before = file(503, 505);
  ASSERT_EQ(across.find("\xc3\xa9"), 511u);
  ASSERT_EQ(across.find('\xff'), 1023u);
  ASSERT_EQ(before.find('\xff'), 1023u);
  // Across: the second window ends before byte 1023, and the document ends in it.
  expectMessages({
      {across, ""},
      {before, "yaml: invalid leading UTF-8 octet"},
  });
}

// The read that finds a character incomplete at the end is the one after the
// read that returned the last bytes.
TEST(YamlReadWindow, AnIncompleteLastCharacterIsFoundOnTheFinalRead) {
  expectMessages({
      {"\ta: " + repeat('b', 506) + "\xc3", "yaml: found character that cannot start any token"},
      {"&a: " + repeat('b', 507) + "\xc3", "yaml: incomplete UTF-8 octet sequence"},
      {"a: 1\nb: \xc3", "yaml: incomplete UTF-8 octet sequence"},
  });
}

// Once the first document has ended nothing more is read, but its last
// window was decoded whole.
TEST(YamlReadWindow, AfterTheFirstDocumentOnlyItsLastWindowCounts) {
  expectMessages({
      {"a: b\n---\n" + repeat('#', 498) + "\n\xff\n", "yaml: invalid leading UTF-8 octet"},
      {"a: b\n---\n" + repeat('#', 502) + "\n\xff\n", ""},
      {"a: b\n...\n" + repeat('#', 500) + "\n\xff\n", "yaml: invalid leading UTF-8 octet"},
      {"a: b\n...\n" + repeat('#', 504) + "\n\xff\n", ""},
  });
}

TEST(YamlReadByteOrderMark, InsideTheTextItIsAnOrdinaryCharacter) {
  const std::string mark = "\xef\xbb\xbf";
  EXPECT_EQ(scalarTexts("a: " + mark + "b\n"), (std::vector<std::string>{"a", mark + "b"}));
  EXPECT_EQ(scalarTexts("a: b" + mark + "\n"), (std::vector<std::string>{"a", "b" + mark}));
  EXPECT_EQ(scalarTexts("[a" + mark + ", b]\n"), (std::vector<std::string>{"a" + mark, "b"}));
  // At the start of a later line it starts a plain scalar: a key without ':'.
  EXPECT_EQ(readMessage("? a\n: b\n" + mark), "yaml: line 4: could not find expected ':'");
  EXPECT_EQ(scalarTexts(mark + "a: b\nxy: c\n"), (std::vector<std::string>{"a", "b", "xy", "c"}));
}

// With a second mark at the start of the text, the reader's buffer starts
// with one, and while it does the scanner skips the first character of each
// line before looking for a token there.
TEST(YamlReadByteOrderMark, TwoAtTheStartSkipTheFirstCharacterOfEachLine) {
  const std::string marks = "\xef\xbb\xbf\xef\xbb\xbf";
  std::string message;
  std::vector<support::Leaf> leaves = support::readLeaves(marks + "\r\n: b\n", message);
  ASSERT_EQ(message, "");
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].text, "b");
  EXPECT_EQ(leaves[0].line, 2u);

  EXPECT_EQ(scalarTexts(marks + "a: b\n" + marks + "a: b\n"),
            (std::vector<std::string>{"a", "b", "\xef\xbb\xbf" "a", "b"}));
  EXPECT_EQ(scalarTexts(marks + "a: b\nxy: c\n"), (std::vector<std::string>{"a", "b", "y", "c"}));
  // Only where a token is looked for: a scalar's continuation line keeps it.
  EXPECT_EQ(scalarTexts(marks + "\r>b\n|"), (std::vector<std::string>{"b |"}));
  expectMessages({
      {marks + "a: b\n%\n", ""},
      {marks + "a: b\n %\n", "yaml: line 2: found character that cannot start any token"},
      // Asking for four characters at the "b", three before the end, refills
      // the buffer from there, and then it starts with no mark.
      {marks + "a: b\n%", "yaml: line 2: could not find expected directive name"},
  });
}

}  // namespace
}  // namespace yaml
