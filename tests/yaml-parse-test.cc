// Tests of the YAML reader layer: syntax messages and their lines, read window, encodings, depth limit, node tree.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/yaml-reader-support.h"
#include "yaml/parse.h"
#include "yaml/syntax_error.h"
#include "yaml/tree.h"

namespace yaml {
namespace {

using support::expectMessages;
using support::readMessage;

// One line per node: kind, line, then what the node carries. Lets two trees,
// or a tree and its expected shape, be compared as text.
std::string describe(const Tree& tree) {
  std::string out;
  for (std::uint32_t i = 0; i < tree.size(); ++i) {
    const Node& node = tree.node(i);
    out += std::to_string(i) + ' ';
    switch (node.kind) {
      case NodeKind::Document: out += "doc"; break;
      case NodeKind::Mapping: out += "map"; break;
      case NodeKind::Sequence: out += "seq"; break;
      case NodeKind::Scalar: out += node.plain ? "plain" : "scalar"; break;
      case NodeKind::Alias: out += "alias"; break;
    }
    out += " @" + std::to_string(node.line);
    if (node.kind == NodeKind::Scalar) {
      out += " '";
      out += tree.text(node);
      out += '\'';
    }
    if (node.kind == NodeKind::Alias) {
      out += " *";
      out += tree.text(node);
      out += " ->" + std::to_string(tree.resolveAlias(i));
    }
    if (node.tagged()) {
      out += " <";
      out += tree.tag(i).text();
      out += '>';
    }
    out += " next " + std::to_string(tree.skip(i)) + '\n';
  }
  return out;
}

std::string describeParsed(std::string_view content) {
  Tree tree;
  if (auto error = parseFirstDocument(content, tree)) return "error: " + *error;
  return describe(tree);
}

TEST(SyntaxErrorLineRule, EachProblemClass) {
  struct Case {
    ProblemClass problemClass;
    std::size_t problemLine;
    std::size_t contextLine;
    std::string_view message;
  };
  const Case cases[] = {
      // Token problems count their line from 1, structure problems from 0.
      {ProblemClass::Token, 3, 1, "yaml: line 4: P"},
      {ProblemClass::Structure, 3, 1, "yaml: line 3: P"},
      // On the first line the context line stands in, with nothing added.
      {ProblemClass::Token, 0, 5, "yaml: line 5: P"},
      {ProblemClass::Structure, 0, 5, "yaml: line 5: P"},
      {ProblemClass::Token, 0, 0, "yaml: P"},
      {ProblemClass::Structure, 0, 0, "yaml: P"},
      {ProblemClass::Structure, 1, 0, "yaml: line 1: P"},
      // Encoding problems never carry a line.
      {ProblemClass::Encoding, 3, 1, "yaml: P"},
      {ProblemClass::Encoding, 0, 5, "yaml: P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(syntaxErrorMessage(c.problemClass, c.problemLine, c.contextLine, "P"), c.message);
  }
}

TEST(YamlParseSyntaxError, MessagesAndLinesOfRealInputs) {
  expectMessages({
      {"width: 600: 700\n", "yaml: mapping values are not allowed in this context"},
      {"height: 5\nwidth: 600: 700\n", "yaml: line 2: mapping values are not allowed in this context"},
      // A tab opening a line: after a plain value it continues the scalar, after a bare key it starts a token.
      {"a: 1\n\tb: 2\n", "yaml: line 2: found a tab character that violates indentation"},
      {"a:\n\tb: 2\n", "yaml: line 2: found character that cannot start any token"},
      // Structure problems take the line counted from 0: the end of stream on the second line gives 1.
      {"a: [1, 2\n", "yaml: line 1: did not find expected ',' or ']'"},
      {"a: {b: 1\n", "yaml: line 1: did not find expected ',' or '}'"},
      {"[a, b}\n", "yaml: did not find expected ',' or ']'"},
      {"a: 1\n- b\n", "yaml: line 1: did not find expected key"},
      {"a: 'x\n\n", "yaml: line 3: found unexpected end of stream"},
      {"%YAML 1.2\n---\n", "yaml: found incompatible YAML document"},
      {"%TAG !e! x\n%YAML 1.2\n---\n", "yaml: line 1: found incompatible YAML document"},
      {"%YAML 2.0\n---\na: 1\n", "yaml: found incompatible YAML document"},
      {"%YAML 1.1\n---\na: 1\n", ""},
      // A version part has two digits at most.
      {"%YAML 001.1\n---\na: 1\n", "yaml: found extremely long version number"},
      {"%YAML 1.100\n---\na: 1\n", "yaml: found extremely long version number"},
      {"%YAML 01.01\n---\na: 1\n", ""},
      {"\xff", "yaml: invalid leading UTF-8 octet"},
      {"a: 1\nb: \xc3\n", "yaml: invalid trailing UTF-8 octet"},
      {"a: 1\nb: \xc3", "yaml: incomplete UTF-8 octet sequence"},
      {"a: 1\n\nb: \x01\n", "yaml: control characters are not allowed"},
      {"a: 1\n\nb: \x7f\n", "yaml: control characters are not allowed"},
      {"a: \xef\xbf\xbe\n", "yaml: control characters are not allowed"},
      {"a: \xed\xa0\x80\n", "yaml: invalid Unicode character"},
      {"a: \xc0\x80\n", "yaml: invalid length of a UTF-8 sequence"},
      {"a: \xc2\xa0\xef\xbf\xbd\xf4\x8f\xbf\xbf\n", ""},
  });
}

TEST(YamlParseFlowInBlock, EmptyCollectionsLeaveTheBlockStructureAlone) {
  expectMessages({
      // An empty collection first on its line, then a key further out.
      {"points:\n- {}\nwidth: 10\n", ""},
      {"x:\n  y:\n  - []\n  z: 1\n", ""},
      {"name:\n- [ ]\ny: 1\n", ""},
      {"x:\n  - [\n    ]\nk: 1\n", ""},
      {"x:\n  []\nk: 1\n", ""},
      {"a:\n  - [{}]\n  - {a: []}\nb: 1\n", ""},
      // Where the collection is a key, it still is one.
      {"{}: a\nb: 1\n", ""},
      {"- {} : a\n- [ ]: b\n", ""},
      // The next line's own problems are still found.
      {"x:\n- {}\n  k: 1\n", "yaml: line 2: did not find expected key"},
      // A collection after the root's last line ends the document before
      // the token after it is read. At the list's own indentation the
      // collection may only be a key, so that token is read first.
      {"  - a\n[]'x", ""},
      {"  - name: |-\n      \xc2\x85[]'x", ""},
      {"- name: |-\n      \xc2\x85[]'x", "yaml: line 3: found unexpected end of stream"},
      {"{}\" a", "yaml: found unexpected end of stream"},
      // Where an older key still holds the head, the token after the
      // collection is read at once, and its problem is the one reported, not
      // the older key's, whose line that read went past.
      {"a: 1\n&x [ []\n@\n", "yaml: line 3: found character that cannot start any token"},
      {"a: 1\n&x [ []" + std::string(500, '\n') + "\xff\n", "yaml: invalid leading UTF-8 octet"},
  });
}

TEST(YamlParseSyntaxError, UnknownAnchorIsRaisedInDocumentOrder) {
  expectMessages({
      // Found while building, so a syntax error later in the document never shows.
      {"a: *x\nb: [\n", "yaml: unknown anchor 'x' referenced"},
      {"a: [\n*x\n", "yaml: unknown anchor 'x' referenced"},
      {"a: 1: 2\nb: *x\n", "yaml: mapping values are not allowed in this context"},
      {"a: *x\nb: &x 1\n", "yaml: unknown anchor 'x' referenced"},
      {"a: &x 1\nb: *x\n", ""},
  });
}

TEST(YamlParseSyntaxError, NothingAfterTheFirstDocumentIsRead) {
  std::string padding = "#";
  padding.append(600, 'x') += '\n';
  expectMessages({
      {"a: 1\n...\n[\n", ""},
      {"a: 1\n---\nb: [\n", ""},
      {"a: 1\n---\n*x\n", ""},
      {"[\n---\na: 1\n", "yaml: line 1: did not find expected node content"},
      // An invalid byte is only met when its window of the input is read.
      {"a: 1\n---\n\xff", "yaml: invalid leading UTF-8 octet"},
      {"a: 1\n...\n\xff", "yaml: invalid leading UTF-8 octet"},
      {"a: 1\n---\n" + padding + "\xff", ""},
      {"a: 1\n...\n" + padding + "\xff", ""},
  });
}

TEST(YamlParseReadWindow, EncodingErrorsAreMetOneWindowAtATime) {
  const std::string error = "width: 600: 700\n";
  const std::string comment = "#";
  // Bytes 0 to 511 are decoded together, before the scanner meets the syntax error.
  std::string within = error + comment + std::string(511 - error.size() - 1, 'x') + "\xff";
  ASSERT_EQ(within.size(), 512u);
  EXPECT_EQ(readMessage(within), "yaml: invalid leading UTF-8 octet");
  std::string beyond = error + comment + std::string(512 - error.size() - 1, 'x') + "\xff";
  ASSERT_EQ(beyond.size(), 513u);
  EXPECT_EQ(readMessage(beyond), "yaml: mapping values are not allowed in this context");
  EXPECT_EQ(readMessage(error + comment + std::string(5000, 'x') + "\xff"),
            "yaml: mapping values are not allowed in this context");

  // An unclosed "[" is noticed only at the end of the stream, so the scanner reads everything.
  std::string unclosed = "[\n";
  for (int i = 0; i < 100; ++i) unclosed.append("# ").append(48, 'x') += '\n';
  ASSERT_GT(unclosed.size(), 5000u);
  EXPECT_EQ(readMessage(unclosed + "\xff"), "yaml: invalid leading UTF-8 octet");
  EXPECT_EQ(readMessage(unclosed + "a\xc3("), "yaml: invalid trailing UTF-8 octet");
}

std::string utf16(std::string_view ascii, bool littleEndian) {
  std::string out = littleEndian ? "\xff\xfe" : "\xfe\xff";
  for (char c : ascii) {
    if (littleEndian) {
      out += c;
      out += '\0';
    } else {
      out += '\0';
      out += c;
    }
  }
  return out;
}

TEST(YamlParseEncoding, ByteOrderMarksGiveTheSameTree) {
  const std::string_view text = "width: 600\naxis:\n  top: 'North'\npoints: [{name: A, x: 1}]\n";
  const std::string plain = describeParsed(text);
  ASSERT_EQ(plain.find("error"), std::string::npos) << plain;
  EXPECT_EQ(describeParsed("\xef\xbb\xbf" + std::string(text)), plain);
  EXPECT_EQ(describeParsed(utf16(text, true)), plain);
  EXPECT_EQ(describeParsed(utf16(text, false)), plain);

  // Characters beyond ASCII arrive as UTF-8, in two, three and four bytes: "é", "€" and a surrogate
  // pair for U+1F600.
  Tree tree;
  ASSERT_EQ(parseFirstDocument(std::string_view("\xff\xfe" "a\0:\0 \0\xe9\0\xac\x20=\xd8\0\xde", 16), tree),
            std::nullopt);
  EXPECT_EQ(tree.text(tree.node(3)), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(readMessage(std::string_view("\xff\xfe" "a\0:\0 \0\0\xde", 10)),
            "yaml: unexpected low surrogate area");
  EXPECT_EQ(readMessage(std::string_view("\xff\xfe" "a\0:", 5)), "yaml: incomplete UTF-16 character");
}

TEST(YamlParseDepth, FlowNestingLimit) {
  const std::size_t limit = 10000;
  std::string mappings;
  for (std::size_t level = 0; level <= limit; ++level) mappings += "{a: ";
  mappings.append(limit + 1, '}');
  // All on the first line: no line part.
  expectMessages({
      {std::string(limit, '[') + std::string(limit, ']'), ""},
      {std::string(limit + 1, '[') + std::string(limit + 1, ']'), "yaml: exceeded max depth of 10000"},
      {mappings, "yaml: exceeded max depth of 10000"},
  });
}

// Flow collections and block indentation levels are limited each on its own.
TEST(YamlParseDepth, FlowAndBlockLevelsCountApart) {
  auto flow = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  auto block = [](std::size_t depth) {
    std::string text;
    for (std::size_t level = 0; level < depth; ++level) text += "- ";
    return text;
  };
  EXPECT_EQ(readMessage(block(10000) + "x\n"), "");
  EXPECT_EQ(readMessage(block(10001) + "x\n"), "yaml: exceeded max depth of 10000");
  EXPECT_EQ(readMessage("a: " + flow(10000) + "\n"), "");
  EXPECT_EQ(readMessage("- " + flow(10000) + "\n"), "");
  EXPECT_EQ(readMessage(block(6000) + flow(5000) + "\n"), "");
  EXPECT_EQ(readMessage("a: " + flow(10001) + "\n"), "yaml: exceeded max depth of 10000");
}

// A list written at its key's own column ("k:\n- a") adds a collection but no
// indentation level.
TEST(YamlParseDepth, IndentlessListsAddNoLevel) {
  // 9990 levels of lists and a mapping on the first line, then one level per line.
  auto nested = [](std::size_t lines) {
    std::string text;
    for (int level = 0; level < 9990; ++level) text += "- ";
    text += "k:\n";
    for (std::size_t line = 2; line <= lines; ++line) {
      text.append(19980 + 2 * (line - 2), ' ');
      text += "- k:\n";
    }
    return text;
  };
  EXPECT_EQ(readMessage(nested(10)), "");  // 10000 levels, 10009 collections
  EXPECT_EQ(readMessage(nested(11)), "yaml: line 11: exceeded max depth of 10000");
}

TEST(YamlParseDepth, BlockNestingLimit) {
  // Each level one "-" on its own line, one space deeper than the one before.
  auto nested = [](std::size_t depth) {
    std::string text;
    text.reserve(depth * (depth + 3) / 2);
    for (std::size_t level = 0; level < depth; ++level) {
      text.append(level, ' ');
      text += "-\n";
    }
    return text;
  };
  EXPECT_EQ(readMessage(nested(10000)), "");
  // Noticed at the last "-", on line 10001.
  EXPECT_EQ(readMessage(nested(10001)), "yaml: line 10001: exceeded max depth of 10000");
}

TEST(YamlParseTree, NodesInDocumentOrderWithLinesStylesAndTags) {
  EXPECT_EQ(describeParsed("a: &x [1, 'two']\n"
                           "b:\n"
                           "  - *x\n"
                           "  - !!int 3\n"
                           "c: !<tag:yaml.org,2002:str> |\n"
                           "  text\n"
                           "d: !foo ~\n"),
            "0 doc @1 next 14\n"
            "1 map @1 next 14\n"
            "2 plain @1 'a' next 3\n"
            "3 seq @1 next 6\n"
            "4 plain @1 '1' next 5\n"
            "5 scalar @1 'two' next 6\n"
            "6 plain @2 'b' next 7\n"
            "7 seq @3 next 10\n"
            "8 alias @3 *x ->3 next 9\n"
            "9 plain @4 '3' <tag:yaml.org,2002:int> next 10\n"
            "10 plain @5 'c' next 11\n"
            "11 scalar @5 'text\n' <tag:yaml.org,2002:str> next 12\n"
            "12 plain @7 'd' next 13\n"
            "13 plain @7 '~' <!foo> next 14\n");
}

TEST(YamlParseTree, TagHandlesExpandAsDeclared) {
  Tree tree;
  ASSERT_EQ(parseFirstDocument("%TAG !e! tag:example.com,2000:\n---\n"
                               "a: !e!point 1\nb: !!map {}\nc: !local 2\n",
                               tree),
            std::nullopt);
  EXPECT_EQ(tree.tag(3).text(), "tag:example.com,2000:point");
  EXPECT_EQ(tree.tag(5).text(), "tag:yaml.org,2002:map");
  EXPECT_EQ(tree.tag(7).text(), "!local");
  EXPECT_EQ(tree.tag(2).text(), "");
}

TEST(YamlParseTree, RedefinedAnchorServesTheAliasesAfterIt) {
  EXPECT_EQ(describeParsed("- &x 1\n- *x\n- &x 2\n- *x\n"),
            "0 doc @1 next 6\n"
            "1 seq @1 next 6\n"
            "2 plain @1 '1' next 3\n"
            "3 alias @2 *x ->2 next 4\n"
            "4 plain @3 '2' next 5\n"
            "5 alias @4 *x ->4 next 6\n");
}

TEST(YamlParseTree, DocumentsPresentOrAbsent) {
  Tree tree;
  for (std::string_view content : {"", "\n\n", "# only a comment\n  \n"}) {
    SCOPED_TRACE(content);
    ASSERT_EQ(parseFirstDocument(content, tree), std::nullopt);
    EXPECT_TRUE(tree.empty());
  }
  // An explicit but empty document holds one empty plain scalar; only the first document is kept.
  ASSERT_EQ(parseFirstDocument("---\n", tree), std::nullopt);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.node(1).kind, NodeKind::Scalar);
  EXPECT_TRUE(tree.node(1).plain);
  EXPECT_EQ(tree.text(tree.node(1)), "");
  EXPECT_EQ(describeParsed("\n\n--- a\n--- b\n"), "0 doc @3 next 2\n1 plain @3 'a' next 2\n");
  // Parsing again replaces what the tree held.
  ASSERT_EQ(parseFirstDocument("x", tree), std::nullopt);
  ASSERT_EQ(parseFirstDocument("", tree), std::nullopt);
  EXPECT_TRUE(tree.empty());
}

}  // namespace
}  // namespace yaml
