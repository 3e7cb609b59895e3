// Tests of the reader's problems and their lines, simple keys, tags, anchors, and where it reads unlike libyaml.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/yaml-reader-support.h"

namespace yaml {
namespace {

using support::expectMessages;
using support::scalarTexts;

// The tags of a parse's scalars, "" for an untagged one, or its message.
std::vector<std::string> scalarTags(std::string_view content) {
  std::string message;
  std::vector<support::Leaf> leaves = support::readLeaves(content, message);
  if (!message.empty()) return {"error: " + message};
  std::vector<std::string> tags;
  for (const support::Leaf& leaf : leaves) tags.push_back(leaf.tag);
  return tags;
}

// Token problems give the line they were noticed on counted from 1; on the
// first line, none.
TEST(YamlScanProblem, TokenProblemsCountLinesFromOne) {
  expectMessages({
      {"a: @b\n", "yaml: found character that cannot start any token"},
      {"a: %b\n", "yaml: found character that cannot start any token"},
      {"x: 1\na: `b\n", "yaml: line 2: found character that cannot start any token"},
      {"a: b: c\n", "yaml: mapping values are not allowed in this context"},
      {"x: 1\na: b: c\n", "yaml: line 2: mapping values are not allowed in this context"},
      // A more indented line continues the value, so its ':' comes too late.
      {"a: 1\n b: 2\n", "yaml: line 2: mapping values are not allowed in this context"},
      {"a\nb\nc: d\n", "yaml: line 3: mapping values are not allowed in this context"},
      {"a: - b\n", "yaml: block sequence entries are not allowed in this context"},
      {"x: 1\na: - b\n", "yaml: line 2: block sequence entries are not allowed in this context"},
      {"a: ? b\n", "yaml: mapping keys are not allowed in this context"},
      {"a: b\n\tc: d\n", "yaml: line 2: found a tab character that violates indentation"},
      {"a:\n  b: 1\n\tc: 2\n", "yaml: line 3: found a tab character that violates indentation"},
      {"%FOO bar\n---\na\n", "yaml: found unknown directive name"},
      {"a: 1\n%FOO\n", "yaml: line 2: found unknown directive name"},
      {"%YAML 1.1 x\n---\n", "yaml: did not find expected comment or line break"},
      {"%TAG !e! x y\n---\n", "yaml: did not find expected comment or line break"},
  });
}

// A key that must be one is given up at the end of its line, or of the
// stream, which is where the problem is noticed.
TEST(YamlScanProblem, KeyWithoutItsColonIsNoticedWhereItExpires) {
  expectMessages({
      {"x: 1\na\n", "yaml: line 3: could not find expected ':'"},
      // The end of the stream counts as a line of its own.
      {"x: 1\na", "yaml: line 3: could not find expected ':'"},
      {"- a\nb\n", "yaml: line 3: could not find expected ':'"},
      {"? a\nb\n", "yaml: line 3: could not find expected ':'"},
      {"- a\n- b\nc\n", "yaml: line 4: could not find expected ':'"},
      {"a:\n  - b\n  c\n", "yaml: line 4: could not find expected ':'"},
      // A bare scalar alone is a document, not a key.
      {"a\n", ""},
  });
}

// Structure problems count lines from 0: the problem's line as a person
// counts it is one more than the message says.
TEST(YamlScanProblem, StructureProblemsCountLinesFromZero) {
  expectMessages({
      {":\n", "yaml: did not find expected key"},
      {"a: 'x' y\n", "yaml: did not find expected key"},
      {"a: [b, c]]\n", "yaml: did not find expected key"},
      {"a:\n  - b\n  - c\n d\n", "yaml: line 3: did not find expected key"},
      {"- 'a' b\n", "yaml: did not find expected '-' indicator"},
      {"- a\nb: c\n", "yaml: line 1: did not find expected '-' indicator"},
      {"- a\n- b\nc: d\n", "yaml: line 2: did not find expected '-' indicator"},
      {"a: [, b]\n", "yaml: did not find expected node content"},
      {"a: {, b}\n", "yaml: did not find expected node content"},
      {"[- b]\n", "yaml: did not find expected node content"},
      {"a: ]\n", "yaml: did not find expected node content"},
      {"a: 1\nb: ]\n", "yaml: line 1: did not find expected node content"},
      {"a: {b: c d: e}\n", "yaml: did not find expected ',' or '}'"},
      {"a: 1\nb: {c: d\n", "yaml: line 2: did not find expected ',' or '}'"},
      {"a: 1\nb: [c, d\n", "yaml: line 2: did not find expected ',' or ']'"},
      {"a: 1\nb: [c d e: f, g h: i j: k]\n", "yaml: line 1: did not find expected ',' or ']'"},
      {"a: !e!p b\n", "yaml: found undefined tag handle"},
      {"a: !x!y b\n", "yaml: found undefined tag handle"},
      {"a: 1\nb: !e!x c\n", "yaml: line 1: found undefined tag handle"},
      {"%TAG !e! x\n%TAG !e! y\n---\na\n", "yaml: line 1: found duplicate %TAG directive"},
      {"\n\n%TAG !e! x\n%TAG !e! y\n", "yaml: line 3: found duplicate %TAG directive"},
      {"%YAML 1.1\n%YAML 1.1\n---\n", "yaml: line 1: found duplicate %YAML directive"},
      {"%YAML 1.2\n---\na\n", "yaml: found incompatible YAML document"},
      {"# c\n%YAML 1.2\n---\na: b\n", "yaml: line 1: found incompatible YAML document"},
      {"%YAML 1.1 # c\n---\na\n", ""},
  });
}

// A simple key ends within 1024 characters of its start, counted as
// characters and not bytes; a quoted key counts its quotes.
TEST(YamlScanSimpleKey, LengthLimit) {
  auto key = [](std::size_t length, std::string_view unit = "k") {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += unit;
    return text;
  };
  for (std::size_t length : {1023, 1024}) {
    SCOPED_TRACE(length);
    const std::string k = key(length);
    EXPECT_EQ(scalarTexts(k + ": v\n"), (std::vector<std::string>{k, "v"}));
    EXPECT_EQ(scalarTexts("a: 1\n" + k + ": v\n"), (std::vector<std::string>{"a", "1", k, "v"}));
    EXPECT_EQ(scalarTexts("{" + k + ": v}\n"), (std::vector<std::string>{k, "v"}));
    EXPECT_EQ(scalarTexts("[" + k + ": v]\n"), (std::vector<std::string>{k, "v"}));
    EXPECT_EQ(scalarTexts("\"" + key(length - 2) + "\": v\n"),
              (std::vector<std::string>{key(length - 2), "v"}));
    EXPECT_EQ(scalarTexts(key(length, "\xc3\xa9") + ": v\n"),
              (std::vector<std::string>{key(length, "\xc3\xa9"), "v"}));
  }
  const std::string k = key(1025);
  expectMessages({
      // Where the key may be given up, its ':' is a value without a key.
      {k + ": v\n", "yaml: mapping values are not allowed in this context"},
      {"- " + k + ": v\n", "yaml: mapping values are not allowed in this context"},
      {"\"" + key(1023) + "\": v\n", "yaml: mapping values are not allowed in this context"},
      {key(1025, "\xc3\xa9") + ": v\n", "yaml: mapping values are not allowed in this context"},
      // Where a key is required, the scan stops.
      {"a: 1\n" + k + ": v\n", "yaml: line 2: could not find expected ':'"},
      {"? x\n" + k + ": v\n", "yaml: line 2: could not find expected ':'"},
      {"{" + k + ": v}\n", "yaml: did not find expected ',' or '}'"},
      {"[" + k + ": v]\n", "yaml: did not find expected ',' or ']'"},
  });
}

TEST(YamlScanTag, HandlesPrefixesAndVerbatimTags) {
  struct Case {
    std::string content;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      {"a: ! b\n", {"", "!"}},
      {"a: !x b\n", {"", "!x"}},
      {"a: !!str b\n", {"", "tag:yaml.org,2002:str"}},
      {"a: !<tag:x.org,2002:y> b\n", {"", "tag:x.org,2002:y"}},
      {"a: !<!> b\n", {"", "!"}},
      {"a: !x/y:z?w=1 b\n", {"", "!x/y:z?w=1"}},
      {"%TAG !e! tag:e.com,2000:\n---\na: !e!p b\n", {"", "tag:e.com,2000:p"}},
      // The primary and secondary handles can be declared anew.
      {"%TAG ! tag:l.com/\n---\na: !p b\n", {"", "tag:l.com/p"}},
      {"%TAG !! tag:d.com/\n---\na: !!p b\n", {"", "tag:d.com/p"}},
      {"%TAG ! x\n%TAG !e! y\n---\na: !e!z b\n", {"", "yz"}},
      // Escaped octets are decoded, in a prefix as in a suffix.
      {"%TAG !e! tag:%41/\n---\na: !e!z b\n", {"", "tag:A/z"}},
      {"a: !x%41y b\n", {"", "!xAy"}},
      {"a: !x%c3%a9 b\n", {"", "!x\xc3\xa9"}},
      {"a: !<%41> b\n", {"", "A"}},
      // A tag on nothing tags an empty scalar.
      {"--- !x\n", {"!x"}},
      {"a: !x\n", {"", "!x"}},
      {"- !x &a b\n- &c !y d\n", {"!x", "!y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(scalarTags(c.content), c.tags);
  }
}

// Tens of thousands of handles: each keeps its own prefix, and a duplicate
// far from the directive it repeats is still found, on its own line.
TEST(YamlScanTag, ManyHandlesEachKeepTheirPrefix) {
  constexpr int handles = 40000;
  std::string directives;
  for (int i = 1; i <= handles; ++i)
    directives += "%TAG !d" + std::to_string(i) + "! tag:" + std::to_string(i) + "/\n";
  EXPECT_EQ(scalarTags(directives + "---\n[!d1!a x, !d20000!b y, !d40000!c z, !!str w]\n"),
            (std::vector<std::string>{"tag:1/a", "tag:20000/b", "tag:40000/c", "tag:yaml.org,2002:str"}));
  expectMessages({
      {directives + "%TAG !d1! tag:again/\n---\na\n", "yaml: line 40000: found duplicate %TAG directive"},
      {directives + "---\na: !d40001!x b\n", "yaml: line 40001: found undefined tag handle"},
  });
}

TEST(YamlScanTag, Problems) {
  expectMessages({
      {"a: !x{ c\n", "yaml: did not find expected whitespace or line break"},
      {"a: !x#y z\n", "yaml: did not find expected whitespace or line break"},
      {"a: 1\nb: !x{ c\n", "yaml: line 2: did not find expected whitespace or line break"},
      {"a: !<x b\n", "yaml: did not find the expected '>'"},
      {"a: !<> b\n", "yaml: did not find expected tag URI"},
      {"a: !! b\n", "yaml: did not find expected tag URI"},
      {"%TAG !e! x\n---\na: !e! b\n", "yaml: line 3: did not find expected tag URI"},
      {"a: !x%4 b\n", "yaml: did not find URI escaped octet"},
      {"a: !x%zz b\n", "yaml: did not find URI escaped octet"},
      // A leading octet wants its trailing ones escaped too.
      {"a: !x%c3 b\n", "yaml: did not find URI escaped octet"},
      {"a: 1\nb: !x%4 c\n", "yaml: line 2: did not find URI escaped octet"},
      {"a: !x%ff b\n", "yaml: found an incorrect leading UTF-8 octet"},
      {"a: !x%c3%41 b\n", "yaml: found an incorrect trailing UTF-8 octet"},
  });
}

TEST(YamlScanAnchor, NamesAndWhatEndsThem) {
  expectMessages({
      {"a: &x b\nc: *x\n", ""},
      {"a: &x-y_1 b\nc: *x-y_1\n", ""},
      {"a: &x\nc: *x\n", ""},
      {"[&a b, *a]\n", ""},
      {"{&a b: c, *a : d}\n", ""},
      {"[&a]\n", ""},
      {"{&a: b}\n", ""},
      {"&a: b\n", ""},
      {"a: & b\n", "yaml: did not find expected alphabetic or numeric character"},
      {"a: *\n", "yaml: did not find expected alphabetic or numeric character"},
      {"a: &x.y b\n", "yaml: did not find expected alphabetic or numeric character"},
      {"a: *x.y\n", "yaml: did not find expected alphabetic or numeric character"},
      {"a: &\xc3\xa9 b\n", "yaml: did not find expected alphabetic or numeric character"},
      {"a: &a{ b\n", "yaml: did not find expected alphabetic or numeric character"},
      {"a: 1\nb: &x{ c\n", "yaml: line 2: did not find expected alphabetic or numeric character"},
      // "%" ends a name, and then cannot start a token of its own.
      {"a: &a%\n", "yaml: found character that cannot start any token"},
      {"a: *x\n", "yaml: unknown anchor 'x' referenced"},
      {"{*a: d}\n", "yaml: unknown anchor 'a' referenced"},
  });
  EXPECT_EQ(scalarTexts("a: &x\nc: *x\n"), (std::vector<std::string>{"a", "", "c"}));
}

// The tree is built while the text is read, so an alias with no anchor is
// reported before the reader meets a problem further on.
TEST(YamlScanOrder, AnUnknownAliasComesBeforeLaterProblems) {
  expectMessages({
      {"- *a\n-b\n", "yaml: unknown anchor 'a' referenced"},
      {"a: *a b\n", "yaml: unknown anchor 'a' referenced"},
      {"a: *b: &x c\n", "yaml: unknown anchor 'b' referenced"},
      {"a: *b\n\t", "yaml: unknown anchor 'b' referenced"},
      {"[*a,", "yaml: unknown anchor 'a' referenced"},
  });
}

// Where this reader reads differently from libyaml, on purpose.
TEST(YamlScanDeliberate, FlowScalarsTagsAndEscapes) {
  // "?" ends a plain scalar in flow context.
  expectMessages({
      {"a: [b?c]\n", "yaml: did not find expected ',' or ']'"},
      {"[b ?c]\n", "yaml: did not find expected ',' or ']'"},
      {"{~?...a}\n", "yaml: did not find expected ',' or '}'"},
  });
  EXPECT_EQ(scalarTexts("[b, ?c]\n"), (std::vector<std::string>{"b", "c", ""}));
  // ":" before anything but a blank stays in a flow plain scalar.
  EXPECT_EQ(scalarTexts("{b:, c: d}\n"), (std::vector<std::string>{"b:", "", "c", "d"}));
  EXPECT_EQ(scalarTexts("[b:]\n"), (std::vector<std::string>{"b:"}));
  EXPECT_EQ(scalarTexts("[b:c, d: e]\n"), (std::vector<std::string>{"b:c", "d", "e"}));
  // A tag may hold "," "[" and "]", in flow context too.
  EXPECT_EQ(scalarTags("a: !x,y z\n"), (std::vector<std::string>{"", "!x,y"}));
  EXPECT_EQ(scalarTags("a: [!x,y z]\n"), (std::vector<std::string>{"", "!x,y"}));
  EXPECT_EQ(scalarTags("a: !x[y] z\n"), (std::vector<std::string>{"", "!x[y]"}));
  EXPECT_EQ(scalarTags("![!!str, x]\n"), (std::vector<std::string>{"![!!str,"}));
  EXPECT_EQ(scalarTexts("![!!str, x]\n"), (std::vector<std::string>{"x]"}));
  EXPECT_EQ(scalarTags(" !b[c\t]\n"), (std::vector<std::string>{"!b[c"}));
  EXPECT_EQ(scalarTags("%TAG !e! tag:example.com,2000:app/\n---\nwidth: !e,!foo 800\n"),
            (std::vector<std::string>{"", "!e,!foo"}));
  // "\'" is an escape of "'"; "\/" is none.
  EXPECT_EQ(scalarTexts("a: \"\\'\"\n"), (std::vector<std::string>{"a", "'"}));
  expectMessages({
      {"a: \"\\/\"\n", "yaml: found unknown escape character"},
      {"\na: \"\\/\".\n", "yaml: line 2: found unknown escape character"},
  });
}

}  // namespace
}  // namespace yaml
