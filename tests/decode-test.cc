// Tests of strict configuration decoding: record mapping, value errors, merges, tags, aliases and their limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvane/config.h"

namespace tolvane {
namespace {

// The record in one line, so that expected outcomes read as a table.
std::string describe(const config& c) {
  std::string out = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " [";
  out.append(c.Axis.Top).append("|").append(c.Axis.Right).append("|");
  out.append(c.Axis.Bottom).append("|").append(c.Axis.Left).append("]");
  for (const Point& p : c.Points)
    out.append(" ").append(p.Name) += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return out;
}

const std::string zero = "0x0 [|||]";

// The decoded record, or the reader's message; a failure must leave the record all zero.
std::string outcome(std::string_view content) {
  config c;
  std::optional<std::string> error = decodeConfig(content, c);
  if (!error) return describe(c);
  if (describe(c) != zero) return "record not reset: " + describe(c);
  return *error;
}

std::string errorList(std::initializer_list<std::string_view> errors) {
  std::string out = "yaml: unmarshal errors:";
  for (std::string_view error : errors) {
    out += "\n  ";
    out += error;
  }
  return out;
}

struct Case {
  std::string content;
  std::string expected;
};

void expectOutcomes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(outcome(c.content), c.expected);
  }
}

const std::vector<std::string> workedLines = {
    "width: 600",     "height: 600",   "axis:",         "  top: North",   "  right: East",
    "  bottom: South", "  left: West", "points:",       "  - name: A",    "    x: 150",
    "    y: 200",     "  - name: B",   "    x: 420",    "    y: 380",
};

// The worked example with line `number` (from 1) replaced; an empty replacement removes it.
std::string worked(std::size_t number = 0, std::string_view replacement = "",
                   std::string_view appended = "") {
  std::string text;
  for (std::size_t i = 0; i < workedLines.size(); ++i) {
    if (i + 1 == number) {
      if (!replacement.empty()) text.append(replacement).append("\n");
    } else {
      text += workedLines[i] + "\n";
    }
  }
  return text + std::string(appended);
}

const std::string workedRecord = "600x600 [North|East|South|West] A(150,200) B(420,380)";

TEST(DecodeConfig, WorkedExampleAndItsVariants) {
  const std::string pointC = "  - name: C\n    colour: red\n";
  expectOutcomes({
      {worked(), workedRecord},
      {worked(1, "Width: 600"), errorList({"line 1: field Width not found in type tolvane::config"})},
      {worked(10, "    x: 150.9"), workedRecord},
      {worked(10, "    x: 0x96"), workedRecord},
      {worked(10, "    x: 0226"), workedRecord},
      {worked(10, "    x: 1_50"), workedRecord},
      {worked(13, "    x: '420'"),
       errorList({"line 13: cannot unmarshal !!str `420` into std::int64_t"})},
      {worked(0, "", pointC), errorList({"line 16: field colour not found in type tolvane::Point"})},
      {worked(13, "    x: '420'", pointC),
       errorList({"line 13: cannot unmarshal !!str `420` into std::int64_t",
                  "line 16: field colour not found in type tolvane::Point"})},
      {worked(0, "", "width: 700\n"),
       errorList({"line 15: field width already set in type tolvane::config"})},
      {worked(2), "600x0 [North|East|South|West] A(150,200) B(420,380)"},
      {worked(5, "  right: ~"), "600x600 [North||South|West] A(150,200) B(420,380)"},
      {worked(5, "  right: yes"), "600x600 [North|yes|South|West] A(150,200) B(420,380)"},
  });
}

TEST(DecodeConfig, EmptyDocumentsAndRoots) {
  expectOutcomes({
      {"", zero},
      {"\n  \n# comment\n\n", zero},
      {"---\n", zero},
      {"~\n", zero},
      {"null\n", zero},
      {"\n\n- 1\n", errorList({"line 3: cannot unmarshal !!seq into tolvane::config"})},
      {"[1]\n", errorList({"line 1: cannot unmarshal !!seq into tolvane::config"})},
      {"hello\n", errorList({"line 1: cannot unmarshal !!str `hello` into tolvane::config"})},
      {"'null'\n", errorList({"line 1: cannot unmarshal !!str `null` into tolvane::config"})},
      // Only the first document is decoded.
      {"width: 5\n---\nbogus: 1\nwidth: x\n", "5x0 [|||]"},
      {"width: 5\n...\n---\n[\n", "5x0 [|||]"},
  });
}

TEST(DecodeConfig, KeysMatchExactlyOncePerMapping) {
  expectOutcomes({
      {"WIDTH: 1\n", errorList({"line 1: field WIDTH not found in type tolvane::config"})},
      // One byte off a field's name, at its first, middle or last byte, or
      // within the overlap of a longer name's words.
      {"axis: {tip: a, uop: b, toq: c, lefx: d}\nwixth: 1\nheighx: 2\n",
       errorList({"line 1: field tip not found in type tolvane::AxisLabels",
                  "line 1: field uop not found in type tolvane::AxisLabels",
                  "line 1: field toq not found in type tolvane::AxisLabels",
                  "line 1: field lefx not found in type tolvane::AxisLabels",
                  "line 2: field wixth not found in type tolvane::config",
                  "line 3: field heighx not found in type tolvane::config"})},
      {"\"width\": 5\n'height': 6\n", "5x6 [|||]"},
      {"width: 1\nwidth: 2\n", errorList({"line 2: field width already set in type tolvane::config"})},
      // A key set twice is reported, and its second value is not looked at.
      {"width: 1\nwidth: [x]\n",
       errorList({"line 2: field width already set in type tolvane::config"})},
      {"points:\n  - {name: A, x: 1}\n  - {name: B, x: 2}\n", "0x0 [|||] A(1,0) B(2,0)"},
      // An unknown key hides whatever is wrong inside its value.
      {"colour:\n  width: x\n  bad: 1\nheight: 2\n",
       errorList({"line 1: field colour not found in type tolvane::config"})},
      // Keys are texts as written; null is the empty key; a collection is no key at all.
      {"1: a\nyes: b\n~: c\n",
       errorList({"line 1: field 1 not found in type tolvane::config",
                  "line 2: field yes not found in type tolvane::config",
                  "line 3: field  not found in type tolvane::config"})},
      {"[width]: 1\n{a: b}: 2\nheight: 3\n",
       errorList({"line 1: cannot unmarshal !!seq into std::string",
                  "line 2: cannot unmarshal !!map into std::string"})},
      {"? !foo [a]\n: 1\n", errorList({"line 1: cannot unmarshal !!seq into std::string"})},
      {"axis:\n  top: a\n  Top: b\n  top: c\n",
       errorList({"line 3: field Top not found in type tolvane::AxisLabels",
                  "line 4: field top already set in type tolvane::AxisLabels"})},
  });
}

TEST(DecodeConfig, IntegerFields) {
  expectOutcomes({
      {"width: 9223372036854775807\n", "9223372036854775807x0 [|||]"},
      {"width: -9223372036854775808\n", "-9223372036854775808x0 [|||]"},
      {"width: 9223372036854775808\n",
       errorList({"line 1: cannot unmarshal !!int `9223372...` into std::int64_t"})},
      {"width: 99999999999999999999\n",
       errorList({"line 1: cannot unmarshal !!float `9999999...` into std::int64_t"})},
      {"width: 1e3\n", "1000x0 [|||]"},
      {"width: -0.5\n", "0x0 [|||]"},
      {"width: .5\n", "0x0 [|||]"},
      {"width: 2.99\n", "2x0 [|||]"},
      {"width: -2.9\n", "-2x0 [|||]"},
      {"width: 017\n", "15x0 [|||]"},
      {"width: 019\n", "19x0 [|||]"},
      {"width: 0b1001011000\n", "600x0 [|||]"},
      {"width: +600\n", "600x0 [|||]"},
      {"width: 6_0_0\n", "600x0 [|||]"},
      {"width:\n", "0x0 [|||]"},
      {"width: ~\nheight: 5\n", "0x5 [|||]"},
      {"width: true\n", errorList({"line 1: cannot unmarshal !!bool `true` into std::int64_t"})},
      {"width: on\n", errorList({"line 1: cannot unmarshal !!bool `on` into std::int64_t"})},
      {"width: 2001-12-14\n",
       errorList({"line 1: cannot unmarshal !!timestamp `2001-12-14` into std::int64_t"})},
      {"width: 600px\n", errorList({"line 1: cannot unmarshal !!str `600px` into std::int64_t"})},
      {"width: \"600\"\n", errorList({"line 1: cannot unmarshal !!str `600` into std::int64_t"})},
      {"width: .inf\n", errorList({"line 1: cannot unmarshal !!float `.inf` into std::int64_t"})},
      {"width: .nan\n", errorList({"line 1: cannot unmarshal !!float `.nan` into std::int64_t"})},
      {"width: 1e19\n", errorList({"line 1: cannot unmarshal !!float `1e19` into std::int64_t"})},
      // Texts of ten bytes are shown whole, longer ones cut to seven.
      {"width: abcdefghij\nheight: abcdefghijk\n",
       errorList({"line 1: cannot unmarshal !!str `abcdefghij` into std::int64_t",
                  "line 2: cannot unmarshal !!str `abcdefg...` into std::int64_t"})},
      {"width: [1]\nheight: {a: 1}\n",
       errorList({"line 1: cannot unmarshal !!seq into std::int64_t",
                  "line 2: cannot unmarshal !!map into std::int64_t"})},
      // A block collection begins on the line of its first item or key.
      {"width:\n\n  - 1\n", errorList({"line 3: cannot unmarshal !!seq into std::int64_t"})},
  });
}

TEST(DecodeConfig, TextsListsAndRecords) {
  expectOutcomes({
      {"points:\n  - name: 42\n  - name: no\n  - name: null\n  - name: \"null\"\n  - name: 1.50\n",
       "0x0 [|||] 42(0,0) no(0,0) (0,0) null(0,0) 1.50(0,0)"},
      {"axis:\n  top: '~'\n  left: |\n    two\n    lines\n  right: \"\\u00e9\\t\"\n",
       "0x0 [~|\xc3\xa9\t||two\nlines\n]"},
      {"points:\n  -\n  - name: B\n", "0x0 [|||] (0,0) B(0,0)"},
      {"points:\n  - ~\n  - {}\n", "0x0 [|||] (0,0) (0,0)"},
      {"points:\nwidth: 1\n", "1x0 [|||]"},
      {"points: []\naxis: ~\n", "0x0 [|||]"},
      {"points: {}\n",
       errorList({"line 1: cannot unmarshal !!map into std::vector<tolvane::Point>"})},
      {"points: A\n",
       errorList({"line 1: cannot unmarshal !!str `A` into std::vector<tolvane::Point>"})},
      {"points:\n  - A\n", errorList({"line 2: cannot unmarshal !!str `A` into tolvane::Point"})},
      {"axis: North\n", errorList({"line 1: cannot unmarshal !!str `North` into tolvane::AxisLabels"})},
      {"axis:\n  - top\n", errorList({"line 2: cannot unmarshal !!seq into tolvane::AxisLabels"})},
      {"points:\n  - name: [a]\n    x: z\n",
       errorList({"line 2: cannot unmarshal !!seq into std::string",
                  "line 3: cannot unmarshal !!str `z` into std::int64_t"})},
  });
}

// Items of a long list are dropped once decoded and their room reused, and
// the list is sized from its first items: every item, tagged, quoted or
// aliased, must still come out whole, as must what follows the list.
TEST(DecodeConfig, LongListsKeepEveryItem) {
  std::string content = "width: &v 7\naxis: {top: &a T}\npoints:\n";
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0:
        content += "  - !!map {name: !!str n" + n + ", x: " + n + "}\n";
        expected += " n" + n + "(" + n + ",0)";
        break;
      case 1:
        content += "  - name: \"a longer name, number " + n + "\"\n    y: " + n + "\n";
        expected += " a longer name, number " + n + "(0," + n + ")";
        break;
      default:
        content += "  - {name: *a, x: *v}\n";
        expected += " T(7,0)";
    }
  }
  content += "height: 9\n";
  EXPECT_EQ(outcome(content), "7x9 [T|||]" + expected);
}

// A list is sized from its first items and the rest of the file. Tiny first
// items before one long text must not make it reserve room for a list the
// file could never hold: the room stays within four times the file's size.
TEST(DecodeConfig, ListRoomFromFirstItemsIsCapped) {
  std::string content = "points:\n";
  for (int i = 0; i < 1100; ++i) content += "- {}\n";
  content += "- name: " + std::string(1 << 20, 'a') + "\n";
  config c;
  ASSERT_EQ(decodeConfig(content, c), std::nullopt);
  EXPECT_EQ(c.Points.size(), 1101u);
  EXPECT_LE(c.Points.capacity() * sizeof(Point), 4 * content.size());
}

TEST(DecodeMerge, MappingsMergeIntoTheRecord) {
  expectOutcomes({
      {"axis:\n  <<: {top: N, left: W}\n  right: E\n", "0x0 [N|E||W]"},
      {"<<: {width: 5}\nheight: 6\n", "5x6 [|||]"},
      {"points:\n  - &a {name: A, x: 1, y: 2}\n  - <<: *a\n    name: B\n",
       "0x0 [|||] A(1,2) B(1,2)"},
      // Items of a list merge from the last to the first, so earlier ones win.
      {"points:\n  - &a {name: A, x: 1}\n  - &b {name: B, y: 2}\n  - <<: [*a, *b]\n",
       "0x0 [|||] A(1,0) B(0,2) A(1,2)"},
      {"axis:\n  <<: [{top: a}, {top: b, left: c}]\n", "0x0 [a|||c]"},
      {"axis:\n  top: &t North\n  <<: [{left: *t}, {bottom: *t, left: W}]\n", "0x0 [North||North|North]"},
      {"points:\n  - &i {name: A, x: 1}\n  - <<: [*i, {y: 2}]\n    name: B\n", "0x0 [|||] A(1,0) B(1,2)"},
      // The one decoded later wins, and neither is a key set twice.
      {"axis:\n  <<: {top: a}\n  top: b\n", "0x0 [b|||]"},
      {"axis:\n  top: b\n  <<: {top: a}\n", "0x0 [a|||]"},
      {"axis:\n  !!merge <<: {top: a}\n", "0x0 [a|||]"},
      // A merged mapping keeps its own account of keys set, and its own errors.
      {"axis:\n  <<: {top: a, top: b}\n",
       errorList({"line 2: field top already set in type tolvane::AxisLabels"})},
      {"axis:\n  <<: {colour: red}\n",
       errorList({"line 2: field colour not found in type tolvane::AxisLabels"})},
      // Only a plain "<<" merges.
      {"axis:\n  '<<': {top: a}\n", errorList({"line 2: field << not found in type tolvane::AxisLabels"})},
  });
}

TEST(DecodeMerge, AnythingButMappingsStopsDecoding) {
  const std::string stop = "yaml: map merge requires map or sequence of maps as the value";
  expectOutcomes({
      // The value errors collected before are dropped.
      {"width: abc\naxis:\n  <<: 5\n", stop},
      {"width: abc\naxis:\n  <<: [{top: a}, 5]\n", stop},
      {"axis:\n  <<: ~\n", stop},
      {"axis:\n  <<: [[{top: a}]]\n", stop},
      {"points:\n  - &s A\n  - <<: *s\n", stop},
  });
}

TEST(DecodeTag, ExplicitTagsResolveAndMustAgree) {
  expectOutcomes({
      {"width: !!int \"600\"\n", "600x0 [|||]"},
      {"width: !<tag:yaml.org,2002:int> '12'\n", "12x0 [|||]"},
      {"width: !!float 7\n", "7x0 [|||]"},
      {"width: !!float '7.9'\n", "7x0 [|||]"},
      {"width: !!null ~\nheight: !!null ''\n", "0x0 [|||]"},
      {"width: !!str 600\n", errorList({"line 1: cannot unmarshal !!str `600` into std::int64_t"})},
      {"width: !!timestamp 2001-12-14\n",
       errorList({"line 1: cannot unmarshal !!timestamp `2001-12-14` into std::int64_t"})},
      {"width: !!int 1.5\n", "yaml: cannot decode !!float `1.5` as a !!int"},
      {"width: !!int abc\n", "yaml: cannot decode !!str `abc` as a !!int"},
      {"width: !!bool 600\n", "yaml: cannot decode !!int `600` as a !!bool"},
      {"width: !!float yes\n", "yaml: cannot decode !!bool `yes` as a !!float"},
      {"width: !!null 0\n", "yaml: cannot decode !!int `0` as a !!null"},
      // A date is only a date untagged or tagged as one.
      {"width: !!int 2001-12-14\n", "yaml: cannot decode !!str `2001-12-14` as a !!int"},
      {"width: !!timestamp 600\n", "yaml: cannot decode !!int `600` as a !!timestamp"},
      // The stop message shows the whole text and drops the value errors before it.
      {"height: x\nwidth: !!int abcdefghijklmnop\n",
       "yaml: cannot decode !!str `abcdefghijklmnop` as a !!int"},
      {"points:\n  - name: !!str 42\n  - name: !!int 0x10\n  - name: !!timestamp 2001-12-14\n",
       "0x0 [|||] 42(0,0) 0x10(0,0) 2001-12-14(0,0)"},
  });
}

TEST(DecodeTag, BinaryAndOtherTags) {
  expectOutcomes({
      {"axis:\n  top: !!binary aGk=\n  left: !!binary |\n    aGVs\n    bG8=\n",
       "0x0 [hi|||hello]"},
      {"axis:\n  top: !!binary ''\n", zero},
      {"width: abc\naxis:\n  top: !!binary 'a b'\n", "yaml: !!binary value contains invalid base64 data"},
      {"axis:\n  top: !!binary aGk\n", "yaml: !!binary value contains invalid base64 data"},
      // Other tags make the value text, named by the tag as libyaml expands it.
      {"width: !foo 5\n", errorList({"line 1: cannot unmarshal !foo `5` into std::int64_t"})},
      {"width: !foo ~\n", errorList({"line 1: cannot unmarshal !foo `~` into std::int64_t"})},
      {"axis:\n  top: !foo 5\n  left: !foo ~\n", "0x0 [5|||~]"},
      {"%TAG !e! tag:example.com,2000:\n---\nwidth: !e!size 5\n",
       errorList({"line 3: cannot unmarshal tag:example.com,2000:size `5` into std::int64_t"})},
      {"%TAG !! tag:example.com,2000:\n---\nwidth: !!int 5\n",
       errorList({"line 3: cannot unmarshal tag:example.com,2000:int `5` into std::int64_t"})},
      {"width: !foo [1]\n",
       errorList({"line 1: cannot unmarshal !!seq into std::int64_t"})},
      // A scalar tagged as a collection is still a scalar: its text is shown.
      {"axis: !!map\n", errorList({"line 1: cannot unmarshal !!map `` into tolvane::AxisLabels"})},
      {"points: !!seq \\[1, 2]\n",
       errorList({"line 1: cannot unmarshal !!seq `\\[1, 2]` into std::vector<tolvane::Point>"})},
  });
}

TEST(DecodeAlias, AliasesDecodeAsTheirAnchoredNode) {
  expectOutcomes({
      {"points:\n  - {name: &n A, x: &v 5, y: *v}\n  - {name: *n, x: *v}\n",
       "0x0 [|||] A(5,5) A(5,0)"},
      {"axis: &a {top: N}\npoints:\n  - *a\n",
       errorList({"line 1: field top not found in type tolvane::Point"})},
      {"width: &w 3\nheight: *w\n", "3x3 [|||]"},
      // An alias within an aliased node leads on from there.
      {"width: &w 3\npoints:\n  - &i {name: A, x: *w}\n  - *i\n", "3x0 [|||] A(3,0) A(3,0)"},
      // Value errors through an alias name the line of the anchored node.
      {"height: &h abc\n\nwidth: *h\n",
       errorList({"line 1: cannot unmarshal !!str `abc` into std::int64_t",
                  "line 1: cannot unmarshal !!str `abc` into std::int64_t"})},
      {"points:\n  - &a\n    name: [x]\n  - *a\n",
       errorList({"line 3: cannot unmarshal !!seq into std::string",
                  "line 3: cannot unmarshal !!seq into std::string"})},
      {"width: *nowhere\n", "yaml: unknown anchor 'nowhere' referenced"},
      // A node anchored in a value that is not decoded can still be reached.
      {"defs: &d [ &e {name: A}, *e ]\npoints: *d\nwidth: x\n",
       errorList({"line 1: field defs not found in type tolvane::config",
                  "line 3: cannot unmarshal !!str `x` into std::int64_t"})},
  });
}

// A long text repeated by aliases must cost its length once, not once per use.
TEST(DecodeAlias, AliasedTextsAreHeldOnce) {
  const std::string name(1000, 'n');
  std::string content = "axis: {top: &n " + name + ", left: *n}\npoints:\n";
  for (int i = 0; i < 3; ++i) content += "  - {name: *n}\n  - <<: {name: *n}\n";
  config c;
  ASSERT_EQ(decodeConfig(content, c), std::nullopt);
  ASSERT_EQ(c.Points.size(), 6u);
  EXPECT_EQ(c.Axis.Left, name);
  for (const Point& p : c.Points) EXPECT_EQ(p.Name.data(), c.Axis.Left.data());
}

// Texts written out as they read view the file's bytes, which the record takes
// over; rewritten ones are copies. Each must outlive the bytes handed in.
TEST(DecodeTexts, RecordKeepsWhatItsTextsView) {
  const std::string content =
      "axis: {top: &t North, right: \"E\\tast\", bottom: 'S''th', left: *t}\n"
      "points:\n  - name: plain words\n  - name: \"quoted\"\n  - name: >-\n      folded\n      text\n";
  config c;
  {
    Bytes bytes;
    bytes.reserve(content.size());
    content.copy(bytes.room(), content.size());
    bytes.commit(content.size());
    ASSERT_EQ(unmarshalConfig(std::move(bytes), c), std::nullopt);
  }
  EXPECT_EQ(describe(c), "0x0 [North|E\tast|S'th|North] plain words(0,0) quoted(0,0) folded text(0,0)");
  EXPECT_EQ(c.Axis.Top.data(), c.Axis.Left.data());
}

// Items of every kind mixed in one list, and lists given up on part way:
// each item decodes on its own, and the errors come in document order.
TEST(DecodeItems, MixedItemsDecode) {
  std::string manyPairs = "points:\n  - {name: A}\n  - {", manyScalars = manyPairs;
  for (int i = 0; i < 17; ++i) manyPairs += "x: " + std::to_string(i) + ", ";
  for (int i = 0; i < 16; ++i) manyScalars += "x: " + std::to_string(i) + ", ";
  auto repeated = [](int count, std::string_view error) {
    std::string out = "yaml: unmarshal errors:";
    for (int i = 0; i < count; ++i) out.append("\n  ").append(error);
    return out;
  };
  const std::pair<std::string, std::string> cases[] = {
      {"points:\n  - name: A\n    x: 1\n  - name: B\n    y: 2\n  - {}\n",
       "0x0 [|||] A(1,0) B(0,2) (0,0)"},
      {"points:\n  - name: A\n    x: 1\n  - name: B\n    y: 1e30\n    z: 1\n    x: '2'\n  - name: C\n    y: [3]\n",
       errorList({"line 5: cannot unmarshal !!float `1e30` into std::int64_t",
                 "line 6: field z not found in type tolvane::Point",
                 "line 7: cannot unmarshal !!str `2` into std::int64_t",
                 "line 9: cannot unmarshal !!seq into std::int64_t"})},
      {"points: [{name: A}, {name: B, x: 1}, {y: 2, name: C}]\n",
       "0x0 [|||] A(0,0) B(1,0) C(0,2)"},
      // After mappings read whole, what is no "," or "]" is no entry.
      {"points: [{name: A}, {name: B}\n  x]\n", "yaml: line 1: did not find expected ',' or ']'"},
      {"points: [{name: A}, {name: B} # c\n  {name: C}]\n", "yaml: line 1: did not find expected ',' or ']'"},
      {"points:\n  - {name: A}\n  - {name: B, z: 1}\n  - {name: C, x: 1, x: 2}\n  - {name: D}\n",
       errorList({"line 3: field z not found in type tolvane::Point",
                 "line 4: field x already set in type tolvane::Point"})},
      {"points:\n  - {name: A}\n  - {<<: {x: 1}, name: B}\n  - {x: 3}\n",
       "0x0 [|||] A(0,0) B(1,0) (3,0)"},
      {"points:\n  - {name: A}\n  - &p {name: B}\n  - *p\n  - {name: &n C}\n  - {name: *n}\n",
       "0x0 [|||] A(0,0) B(0,0) B(0,0) C(0,0) C(0,0)"},
      {"points:\n  - {name: A}\n  - {x: !!int 3}\n  - {!!str y: 4}\n  - {name: [a]}\n  - {? [k] : 1}\n",
       errorList({"line 5: cannot unmarshal !!seq into std::string",
                 "line 6: cannot unmarshal !!seq into std::string"})},
      {"points:\n  - {name: A}\n  - {x: '3'}\n  - {x: 3.9, y: -2e3}\n  - {x: 1e30}\n  - {x: 0x1F}\n",
       errorList({"line 3: cannot unmarshal !!str `3` into std::int64_t",
                 "line 5: cannot unmarshal !!float `1e30` into std::int64_t"})},
      {"points:\n  - {name: A}\n  - {name: ~, x: null, y: }\n  - {~: 1}\n  - {\"\": 1}\n",
       errorList({"line 4: field  not found in type tolvane::Point",
                 "line 5: field  not found in type tolvane::Point"})},
      {"points:\n  - {name: A}\n  - {name: \"B\\tC\", x: 1}\n  - {name: >-\n      D E\n    }\n",
       "yaml: line 4: found character that cannot start any token"},
      {manyPairs + "}\n",
       repeated(16, "line 3: field x already set in type tolvane::Point")},
      {manyScalars + "}\n",
       repeated(15, "line 3: field x already set in type tolvane::Point")},
      {"points:\n  - [{name: A}]\n  - {name: B}\n  - {name: C}\n  - [{name: D}]\n",
       errorList({"line 2: cannot unmarshal !!seq into tolvane::Point",
                 "line 5: cannot unmarshal !!seq into tolvane::Point"})},
      {"other:\n  - {name: A}\n  - {name: B}\npoints:\n  - {name: C}\n",
       errorList({"line 1: field other not found in type tolvane::config"})},
      {"defs: &d\n  - {name: A}\n  - {name: B}\npoints: *d\n",
       errorList({"line 1: field defs not found in type tolvane::config"})},
      {"points:\n  - {name: A}\n  - {name: B}\n  - [\n",
       "yaml: line 4: did not find expected node content"},
      {"points:\n  - {name: A}\n  - {name: B}\nwidth: x\npoints: [{name: C}, {name: D}]\n",
       errorList({"line 4: cannot unmarshal !!str `x` into std::int64_t",
                 "line 5: field points already set in type tolvane::config"})},
  };
  for (const auto& [content, expected] : cases) EXPECT_EQ(outcome(content), expected) << content;
}

TEST(DecodeAlias, AliasInsideItsOwnAnchorStops) {
  expectOutcomes({
      {"points: &x [*x]\n", "yaml: anchor 'x' value contains itself"},
      {"width: abc\naxis: &a\n  <<: *a\n", "yaml: anchor 'a' value contains itself"},
      // Inside the anchored node, but not inside its decoding: the alias reads the finished node.
      {"points:\n  - &a {name: A}\n  - *a\n", "0x0 [|||] A(0,0) A(0,0)"},
  });
}

// A document "defs: &p [N points]\npoints: *p": the list is anchored under an unknown
// key, which is reported but not decoded, and decoded once through the alias.
// Counting each visit: the document, the root mapping, the keys "defs" and "points"
// and the alias make 5 nodes outside the alias; through it come the list (1) and per
// point its mapping and three keys with their values (7). After k points: decoded
// 6 + 7k, aliased 1 + 7k = decoded - 5, so aliased/decoded > 0.99 as soon as decoded
// > 500 and aliased > 100 likewise: the limit is decoded > 1000. 6 + 7N <= 1000 gives
// N = 142 as the largest list that passes.
std::string aliasedPoints(std::size_t count, std::string_view head = "") {
  std::string text(head);
  text += "defs: &p [";
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "{name: a, x: 1, y: 2}" : ", {name: a, x: 1, y: 2}";
  return text + "]\npoints: *p\n";
}

TEST(DecodeAlias, ExcessiveAliasingAtTheNodeCountLimit) {
  EXPECT_EQ(outcome(aliasedPoints(142)),
            errorList({"line 1: field defs not found in type tolvane::config"}));
  EXPECT_EQ(outcome(aliasedPoints(143)), "yaml: document contains excessive aliasing");
  // The 1001st node comes after the alias, with 995 aliased: the share is
  // looked at outside aliases too.
  EXPECT_EQ(outcome(aliasedPoints(142) + "width: 1\n"), "yaml: document contains excessive aliasing");
}

// The same list after 14 more nodes outside any alias: width and height with their
// values (4), and axis with its mapping and four labels (10). With 19 nodes outside,
// aliased/decoded > 0.99 once aliased > 99 * 19 = 1881, decoded being well past 1000
// by then; 1 + 7N <= 1881 gives N = 268.
TEST(DecodeAlias, ExcessiveAliasingAtTheShareLimit) {
  const std::string head = "width: 1\nheight: 2\naxis: {top: a, right: b, bottom: c, left: d}\n";
  EXPECT_EQ(outcome(aliasedPoints(268, head)),
            errorList({"line 4: field defs not found in type tolvane::config"}));
  EXPECT_EQ(outcome(aliasedPoints(269, head)), "yaml: document contains excessive aliasing");
}

// A merge key is not decoded as text, and a merge list is only walked for its
// mappings: neither counts as a visited node. "defs: &m {K keys}" then
// "points:\n  - <<: [*m]": outside the alias the document, the root mapping, the
// keys "defs" and "points", the list of points, its item and the alias (7);
// through it the mapping and its K keys (1 + K), whose values are not decoded
// since no key is known. The share passes 0.99 once K > 692, so the limit is
// 8 + K <= 1000: K = 992.
std::string mergedKeys(std::size_t count) {
  std::string text = "defs: &m {";
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "k" : ", k") + std::to_string(i) + ": 0";
  return text + "}\npoints:\n  - <<: [*m]\n";
}

TEST(DecodeAlias, ExcessiveAliasingThroughAMergeList) {
  EXPECT_TRUE(outcome(mergedKeys(992)).starts_with("yaml: unmarshal errors:\n  line 1: field defs"));
  // Cut short: a wrong pass lists a thousand errors.
  EXPECT_EQ(outcome(mergedKeys(993)).substr(0, 60), "yaml: document contains excessive aliasing");
}

TEST(DecodeSyntax, SyntaxErrorsComeAloneBeforeAnyValueError) {
  expectOutcomes({
      {"width: abc\nheight: 600: 700\n", "yaml: line 2: mapping values are not allowed in this context"},
      {"width: !!int abc\npoints: [\n", "yaml: line 2: did not find expected node content"},
      {"width: *a\nheight: [\n", "yaml: unknown anchor 'a' referenced"},
  });
}

}  // namespace
}  // namespace tolvane
