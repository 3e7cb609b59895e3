// Tests of the reader's scalar values: plain folding, quoted styles and escapes, block scalars, line breaks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/yaml-reader-support.h"

namespace yaml {
namespace {

using support::expectMessages;
using support::lastScalar;
using support::readMessage;
using support::scalarTexts;

struct ValueCase {
  std::string content;
  std::string value;  // the last scalar's text
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(lastScalar(c.content), c.value);
  }
}

TEST(YamlScalarPlain, FoldsLinesAndDropsTheBlanksAroundThem) {
  expectValues({
      {"a: b\n  c\n", "b c"},
      {"a: b\n\n  c\n", "b\nc"},
      {"a: b\n\n\n  c\n", "b\n\nc"},
      // Blanks at the end of a line, and lines of blanks only, are no content.
      {"a: b  \n  c  \n", "b c"},
      {"a: b \n \n  c\n", "b\nc"},
      {"a: b\n   \n  c\n", "b\nc"},
      {"a:   b\t\n", "b"},
      // Blanks inside a line stay as written.
      {"a: b c  d\n", "b c  d"},
      // A continuation line is text, whatever it starts with.
      {"a: b\n  - c\n", "b - c"},
      {"- b\n  c\n", "b c"},
      {"a b\nc\n", "a b c"},
      // Trailing empty lines belong to no scalar.
      {"a: b\n  c\n\n", "b c"},
      // In flow context the continuation needs no indentation.
      {"a: [b c\nd]\n", "b c d"},
      {"a: [b\n\n d]\n", "b\nd"},
  });
}

TEST(YamlScalarPlain, IndicatorsInsideThePlainText) {
  expectValues({
      {"a: b # c\n", "b"},
      {"a: b#c\n", "b#c"},
      {"a: -1\n", "-1"},
      {"a: ?b\n", "?b"},
      {"a: :b\n", ":b"},
      {"a: b:c\n", "b:c"},
      {"a: [b-c, -d]\n", "-d"},
      {"a: [b#c]\n", "b#c"},
  });
  EXPECT_EQ(scalarTexts("a: b\n  c\nd: e\n"), (std::vector<std::string>{"a", "b c", "d", "e"}));
}

TEST(YamlScalarSingleQuoted, DoubledQuotesAndFolding) {
  expectValues({
      {"a: 'it''s'\n", "it's"},
      {"a: ''''\n", "'"},
      {"a: ''\n", ""},
      {"a: '  b  '\n", "  b  "},
      {"a: '\tb\t'\n", "\tb\t"},
      // A backslash is an ordinary character here.
      {"a: 'b\\n'\n", "b\\n"},
      {"a: 'b\n  c'\n", "b c"},
      // Blank lines stay as line breaks; the blanks around a break go.
      {"a: 'b\n\n  c'\n", "b\nc"},
      {"a: 'b\n\n\n  c'\n", "b\n\nc"},
      {"a: 'b  \n  \n  c'\n", "b\nc"},
      {"a: 'b\t\n\tc'\n", "b c"},
      {"a: ' \n  b'\n", " b"},
      {"a: 'b\n '\n", "b "},
      // A document marker only counts at the start of a line.
      {"a: 'b\n --- c'\n", "b --- c"},
  });
}

TEST(YamlScalarDoubleQuoted, EveryEscape) {
  expectValues({
      {R"(a: "\0")", std::string(1, '\0')},
      {R"(a: "\a")", "\x07"},
      {R"(a: "\b")", "\x08"},
      {R"(a: "\t")", "\t"},
      {"a: \"\\\t\"", "\t"},
      {R"(a: "\n")", "\n"},
      {R"(a: "\v")", "\x0b"},
      {R"(a: "\f")", "\x0c"},
      {R"(a: "\r")", "\r"},
      {R"(a: "\e")", "\x1b"},
      {R"(a: "\ ")", " "},
      {R"(a: "\"")", "\""},
      {R"(a: "\\")", "\\"},
      {R"(a: "\N")", "\xc2\x85"},
      {R"(a: "\_")", "\xc2\xa0"},
      {R"(a: "\L")", "\xe2\x80\xa8"},
      {R"(a: "\P")", "\xe2\x80\xa9"},
      {R"(a: "\x41\x7e\xe9\xE9")", "A~\xc3\xa9\xc3\xa9"},
      {R"(a: "\x00")", std::string(1, '\0')},
      {R"(a: "\u00e9\u20AC")", "\xc3\xa9\xe2\x82\xac"},
      {R"(a: "\U0001F600\U0010FFFF")", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      // The last and first code point of each length.
      {R"(a: "\x7F\x80\u07FF\u0800\uFFFF\U00010000")",
       "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80"},
      {R"(a: "b\"c\\d")", "b\"c\\d"},
  });
}

TEST(YamlScalarDoubleQuoted, LineBreaksEscapedAndFolded) {
  expectValues({
      {"a: \"b\n  c\"\n", "b c"},
      {"a: \"  b\n  c  \"\n", "  b c  "},
      {"a: \" b \n\n  c \"\n", " b\nc "},
      {"a: \"b\n\n\n  c\"\n", "b\n\nc"},
      // An escaped break joins the lines, keeping the blanks before it.
      {"a: \"b\\\n  c\"\n", "bc"},
      {"a: \"b \\\n  c\"\n", "b c"},
      {"a: \"b\\\n\n  c\"\n", "b\nc"},
      // An escaped blank is content, so it survives the fold.
      {"a: \"b\\\n  \\ c\"\n", "b c"},
      {"a: \"b\\ \n c\"\n", "b  c"},
  });
}

TEST(YamlScalarDoubleQuoted, EscapeProblems) {
  expectMessages({
      {R"(a: "\q")", "yaml: found unknown escape character"},
      {"x: 1\na: \"\\q\"\n", "yaml: line 2: found unknown escape character"},
      // Noticed on the escape's own line, not the scalar's first.
      {"a: \"b\n\\q\"\n", "yaml: line 2: found unknown escape character"},
      {R"(a: "\x4")", "yaml: did not find expected hexdecimal number"},
      {R"(a: "\x4g")", "yaml: did not find expected hexdecimal number"},
      {R"(a: "\u12")", "yaml: did not find expected hexdecimal number"},
      {R"(a: "\U0001F60")", "yaml: did not find expected hexdecimal number"},
      {"a: 1\nb: \"\\x4\"\n", "yaml: line 2: did not find expected hexdecimal number"},
      // Surrogates and code points past U+10FFFF.
      {R"(a: "\uD800")", "yaml: found invalid Unicode character escape code"},
      {R"(a: "\uDFFF")", "yaml: found invalid Unicode character escape code"},
      {R"(a: "\U00110000")", "yaml: found invalid Unicode character escape code"},
      {"a: 1\nb: \"\\uD800\"\n", "yaml: line 2: found invalid Unicode character escape code"},
      {R"(a: "\uD7FF\uE000")", ""},
  });
}

TEST(YamlScalarQuoted, UnterminatedOrCutByADocumentMarker) {
  expectMessages({
      {"a: 'b", "yaml: found unexpected end of stream"},
      {"a: \"b\n", "yaml: line 2: found unexpected end of stream"},
      {"a: \"b\n  c\n", "yaml: line 3: found unexpected end of stream"},
      {"'b\n\n\n", "yaml: line 4: found unexpected end of stream"},
      {"a: 'b\n---\n'\n", "yaml: line 2: found unexpected document indicator"},
      {"a: 1\nb: 'c\n...  d'\n", "yaml: line 3: found unexpected document indicator"},
      {"a: \"b\n---", "yaml: line 2: found unexpected document indicator"},
  });
}

TEST(YamlScalarBlock, LiteralAndFoldedWithChomping) {
  expectValues({
      {"a: |\n  b\n  c\n", "b\nc\n"},
      {"a: |\n  b\n\n", "b\n"},
      {"a: |-\n  b\n\n", "b"},
      {"a: |+\n  b\n\n", "b\n\n"},
      {"a: |+\n  b\n", "b\n"},
      {"a: >\n  b\n  c\n\n  d\n", "b c\nd\n"},
      {"a: >\n  b\n\n\n  c\n", "b\n\nc\n"},
      {"a: >-\n  b\n  c\n", "b c"},
      {"a: >+\n  b\n\n\n", "b\n\n\n"},
      // Empty ones.
      {"a: |\n", ""},
      {"a: |-\n", ""},
      {"a: |+\n\n", "\n"},
      // A comment after the indicator; "#" inside the text is text.
      {"a: | #c\n b\n", "b\n"},
      {"a: |#c\n b\n", "b\n"},
      {"a: |\n  # not a comment\n", "# not a comment\n"},
      // The scalar ends at a less indented line, comment or not.
      {"a: |\n  b\n # c\n", "b\n"},
      {"a: >\n b\n c\n# x\n", "b c\n"},
  });
  EXPECT_EQ(scalarTexts("- |\n b\n- c\n"), (std::vector<std::string>{"b\n", "c"}));
}

TEST(YamlScalarBlock, IndentationIndicatorsAndLeadingLines) {
  expectValues({
      {"a: |2\n   b\n  c\n", " b\nc\n"},
      {"a: |1-\n  b\n", " b"},
      {"a: >-2\n   b\n", " b"},
      // Chomping and indentation in either order.
      {"a: |+1\n  b\n\n", " b\n\n"},
      {"a: |1+\n  b\n\n", " b\n\n"},
      {"- |1\n  b\n", " b\n"},
      {"a: >2\n   b\n  c\n", " b\nc\n"},
      // Leading empty lines are kept as breaks.
      {"a: |\n\n\n  b\n", "\n\nb\n"},
      {"a: >\n\n  b\n", "\nb\n"},
      {"a: >\n\n\n  b\n  c\n\n\n", "\n\nb c\n"},
  });
  // Without an indicator the indentation is the deepest of the leading blank
  // lines, so a line less indented than one of them ends the scalar.
  expectMessages({
      {"a: |\n   \n  b\n", "yaml: line 2: did not find expected key"},
      {"a: >\n   b\n  c\n", "yaml: line 2: did not find expected key"},
  });
}

TEST(YamlScalarBlock, MoreIndentedLinesOfAFoldedScalarKeepTheirBreaks) {
  expectValues({
      {"a: >\n  b\n    c\n  d\n", "b\n  c\nd\n"},
      {"a: >\n  b\n    c\n    d\n  e\n", "b\n  c\n  d\ne\n"},
      {"a: >\n  b\n\n    c\n\n  d\n", "b\n\n  c\n\nd\n"},
      // A line starting with a tab after the indentation is more indented too.
      {"a: >\n  b\n  \tc\n  d\n", "b\n\tc\nd\n"},
      {"a: |\n  b\n    c\n  d\n", "b\n  c\nd\n"},
  });
}

TEST(YamlScalarBlock, IndicatorAndIndentationProblems) {
  expectMessages({
      {"a: |0\n b\n", "yaml: found an indentation indicator equal to 0"},
      {"a: |-0\n b\n", "yaml: found an indentation indicator equal to 0"},
      {"a: 1\nb: >0\n", "yaml: line 2: found an indentation indicator equal to 0"},
      {"a: |10\n b\n", "yaml: did not find expected comment or line break"},
      // At most one of each indicator.
      {"a: |+-\n b\n", "yaml: did not find expected comment or line break"},
      {"a: |1-2\n b\n", "yaml: did not find expected comment or line break"},
      {"a: | x\n b\n", "yaml: did not find expected comment or line break"},
      {"a: 1\nb: | x\n", "yaml: line 2: did not find expected comment or line break"},
      {"a: >\n\tb\n", "yaml: line 2: found a tab character where an indentation space is expected"},
      {"a: >\n  \tb\n  c\n", "yaml: line 2: found a tab character where an indentation space is expected"},
      {"a: |\n  b\n\tc\n", "yaml: line 3: found a tab character where an indentation space is expected"},
      {"a: >\n  b\n \t c\n  d\n", "yaml: line 3: found a tab character where an indentation space is expected"},
  });
}

// CR LF counts as one break. NEL is a break that reads as LF; LS and PS are
// breaks that stay as they are wherever a break is kept.
TEST(YamlScalarLineBreaks, EveryBreakInEveryStyle) {
  const std::string nel = "\xc2\x85", ls = "\xe2\x80\xa8", ps = "\xe2\x80\xa9";
  expectValues({
      {"a: b\r  c\r", "b c"},
      {"a: b\r\n  c\r\n", "b c"},
      {"a: b\r\n\r\n  c\r\n", "b\nc"},
      {"a: b" + nel + "  c\n", "b c"},
      {"a: b" + nel + nel + "  c\n", "b\nc"},
      // A lone LS or PS folds to itself rather than to a space.
      {"a: b" + ls + "  c\n", "b" + ls + "c"},
      {"a: b" + ps + "  c\n", "b" + ps + "c"},
      {"a: b" + ls + ls + "  c\n", "b" + ls + ls + "c"},
      {"a\r\n " + ls + "b\n", "a" + ls + "b"},
      {"a: 'b" + nel + "  c'\n", "b c"},
      {"a: 'b" + ls + "  c'\n", "b" + ls + "c"},
      {"a: 'b\r\n\r\n  c'\n", "b\nc"},
      {"a: \"b" + ps + ps + " c\"\n", "b" + ps + ps + "c"},
      {"a: \"b\\" + ls + " c\"\n", "bc"},
      {"a: \"b\\\r\n c\"\n", "bc"},
      {"a: |\r\n  b\r\n  c\r\n", "b\nc\n"},
      {"a: |\r  b\r  c\r", "b\nc\n"},
      {"a: |\n  b" + nel + "  c\n", "b\nc\n"},
      {"a: |\n  b" + ls + "  c" + ps, "b" + ls + "c" + ps},
      {"a: >\n  b" + nel + "  c\n", "b c\n"},
      {"a: >\n  b" + ls + "  c\n", "b" + ls + "c\n"},
  });
  // Each of them ends a line: the next key starts on line 2.
  for (const std::string& lineBreak : {std::string("\r"), std::string("\r\n"), nel, ls, ps}) {
    SCOPED_TRACE(lineBreak);
    std::string message;
    std::vector<support::Leaf> leaves = support::readLeaves("a: b" + lineBreak + "c: d\n", message);
    ASSERT_EQ(message, "");
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[2].text, "c");
    EXPECT_EQ(leaves[2].line, 2u);
  }
  // LS starts line 2, so the bare "b" there is a key without its ':'.
  EXPECT_EQ(readMessage("a: " + ls + "b\n"), "yaml: line 3: could not find expected ':'");
}

}  // namespace
}  // namespace yaml
