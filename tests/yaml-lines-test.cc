// Tests of what the reader takes in one step, lines, items, nests and runs of brackets: each must read as libyaml reads it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reader_diff.h"
#include "yaml/input.h"
#include "yaml/parser.h"
#include "yaml/text_store.h"

namespace {

// Takes every event; the parse ends at the stream's end.
struct TakeAll {
  bool event(const yaml::Event&) { return true; }
};

// The parse's problem, or nothing when it succeeds.
std::string problemOf(const std::string& content) {
  const yaml::Input input = yaml::decodeInput(content);
  yaml::TextStore store;
  TakeAll all;
  yaml::Parser parser(input, store, all);
  return parser.parse() ? std::string() : parser.problem().message();
}

// Lines at the edge of what is read in one step, and their neighbours read
// token by token: every event, every mark and every problem as libyaml has them.
TEST(YamlLines, ReadAsLibyamlReads) {
  const std::string longKey(1024, 'k'), longerKey(1025, 'k');
  std::string wideKey;  // 1,024 characters, 2,048 bytes
  for (int i = 0; i < 1024; ++i) wideKey += "\xC3\xA9";
  const std::vector<std::string> contents = {
      // Mapping lines: the end of the text, blanks, comments, other breaks.
      "a: 1\nb: 2\nc: 3\n", "a: 1\nb: 2", "a: 1\nb: 2 \n", "a: 1\nb: 2 # c\n", "a: 1\nb:  2\n",
      "a: 1\nb: 2\r\nc: 3\n", "a: 1\r\nb: 2\r\n", "a: 1\rb: 2\r", "a: 1\nb: 2\n\nc: 3\n", "a: 1\nb: 2\n  \n\nc: 3\n",
      "a: 1\nb: 2\n# c\nd: 4\n", "a:\n  b: 1 # c\n  # d\n  e: 2\n", "a:\n  b: 1\n     # c\n  e: 2\n",
      "a: 1\nb:\t2\n", "a: 1\nb: 2\t\n", "a: 1\nb: 2\n\tc: 3\n", "a:\n  b: 1\n \tc: 2\n",
      "a: 1\nb: 2\xC2\x85" "c: 3\n", "a: 1\nb: 2\xE2\x80\xA8" "c: 3\n", "a: 1\nb: 2\n\xC3\xA9: 3\n",
      // Plain scalars of several words, and what ends them after a blank.
      "z: 0\na: b c\nd: e f g\n", "z: 0\na: b  c  \nd: e\n", "z: 0\na: b c # d\ne: f\n", "z: 0\na: b c: d\n",
      "z: 0\na: b :c\n", "z: 0\na: b : c\n", "z: 0\na: b\tc\n", "z: 0\na: b \t c\n", "z: 0\na: b c:\n",
      "z: 0\na: b c:d\n", "z: 0\na: b c#d\n", "z: 0\na: b - c\n", "z: 0\na: b ---\n", "z: 0\na: b ... c\n",
      "z: 0\na b: c\nd e f: g h\n", "z: 0\na b : c\n", "z: 0\na: b c\xC2\x85" "d: e\n", "z: 0\na: b \xC2\xB0\n",
      "z: 0\na: b c\xE2\x80\xA8\n", "z: 0\na: b c\n  d\n", "z: 0\na: b c\r\nd: e f\r\n",
      "- name: Jane Doe\n  x: 1\n- name: Al B Sure\n", "z: 0\na: b c", "z: 0\na: b \n",
      "z: 0\na: Zo\xC3\xAB \xC5\x81ukasz\n", "z: 0\na: b [c] {d}, e\n", "z: 0\na: b 'c' \"d\"\n",
      "z: 0\na: b &c *d !e |f >g\n", "z: 0\na: b  \t#c\n",
      "z: 0\n" + std::string(1000, 'k') + " " + std::string(23, 'k') + ": v\n",
      "z: 0\n" + std::string(1000, 'k') + " " + std::string(24, 'k') + ": v\n",
      // Comments passed on the way to the next line, and those that end the line instead.
      "z: 0\na: 1 # c\n# d\n\n  # e\nb: 2\n", "z: 0\na: 1 # c", "z: 0\na: 1\n# c", "z: 0\na: 1 # c\r\nb: 2\r\n",
      "z: 0\na: 1\t# c\t\nb: 2\n", "z: 0\na: 'b'# c\nd: 2\n", "z: 0\na: 1 # Zo\xC3\xAB\nb: 2\n",
      "z: 0\na: 1 # c\xC2\x85" "b: 2\n", "z: 0\na: 1 # c\rb: 2\n", "z: 0\na: 1 # c\xE2\x80\xA8" "b: 2\n",
      "z: 0\na:\n  y: 0\n  b: 1 # c\n# d\n    e: 2\n", "z: 0\na: 1 # c\n---\nb: 2\n", "z: 0\na: 1 # c\n b: 2\n",
      "- a: 1 # c\n  # d\n  b: 2\n# e\n- a: 3\n", "z: 0\na: 1 #\nb: 2\n", "z: 0\na: 1 ##\n#\nb: 2\n",
      "z: 0\na: 1 # c\n\tb: 2\n", "z: 0\na: 1 # c\n  \t\nb: 2\n",
      // Letters beyond ASCII, and characters that begin as breaks do but are none.
      "Zo\xC3\xAB: \xC5\x81ukasz\nx: \xE6\x9D\x8E\xE9\x9B\xB7\n", "a: 5\xC2\xB0\nb: \xE2\x82\xAC" "5\n",
      "\xC2\xB0: 1\n\xE2\x80\x94: 2\n", "a: b\xC2\x85\n", "- n: \xC3\xA9t\xC3\xA9\n  x: 1\n- n: \xC3\xA0\n",
      // Quoted values on their line, and those that need a copy or go on past it.
      "a: 'b c'\nd: \"e f\"\n", "a: ''\nb: \"\"\n", "a: 'it''s'\n", "a: \"b\\tc\"\n", "a: 'b\\c'\n",
      "a: \"b'c\"\nd: 'e\"f'\n", "a: 'b\n  c'\n", "a: \"b\n  c\"\n", "a: 'b\n", "a: \"b", "a: 'b' # c\n",
      "a: 'b'#c\n", "a: 'b' c\n", "a: 'b': c\n", "a: 'b'\r\nc: 'd'\r\n", "a: 'Zo\xC3\xAB \xE2\x82\xAC'\n",
      "a: 'b\xC2\x85" "c'\n", "a: 'b\xE2\x80\xA8'\n", "- n: 'P1'\n  x: 1\n- n: \"P2\"\n", "a:\n  b: 'c'\n    d: e\n",
      "'a': b\nc: d\n", "a: 'b\tc'\n",
      // Quoted keys on their line, and those that need a copy, go on past it or stay out of reach.
      "z: 0\n'a': 1\n\"b\": 2\n", "z: 0\n'a' : 1\n", "z: 0\n\"a\"\t: 1\n", "z: 0\n'a':1\n", "z: 0\n'a':\n",
      "z: 0\n'a b': c\n", "z: 0\n'a''b': c\n", "z: 0\n\"a\\tb\": c\n", "z: 0\n'a\n  b': c\n", "z: 0\n'': 1\n",
      "z: 0\n'Zo\xC3\xAB': 1\n", "z: 0\n'a': 'b'\n", "z: 0\n'a'x: 1\n", "z: 0\n'a' 'b': c\n", "z: 0\n'a' # c\n",
      "z: 0\n'a': b\n  'c': d\n", "- 'name': P1\n  \"x\": 1\n- \"name\": P2\n", "z: 0\n'a\xC2\x85': 1\n",
      "z: 0\n'" + std::string(1021, 'k') + "' : v\n", "z: 0\n'" + std::string(1022, 'k') + "' : v\n",
      "k: 0\n'" + std::string(1022, 'k') + "': v\n", "k: 0\n'" + std::string(1023, 'k') + "': v\n",
      // Values and keys that are not plain ordinary text, or not all of the line.
      "a: 1\nb: -2\n", "a: 1\nb: - 2\n", "a: 1\nb: .5\n", "a: 1\nb: 'q'\n", "a: 1\nb: *x\n", "a: 1\nb: ?x\n",
      "a: 1\nb: :x\n", "a: 1\nb: -\n", "a: 1\nb: c: d\n", "a: 1\nb: c:d\n", "a: 1\nb: c#d\n", "a: 1\nb: c d\n",
      "a: 1\nb: [c]\n", "a: 1\nb c: d\n", "a: 1\n-b: c\n", "a: 1\n.b: c\n", "a: 1\nb:c\n", "a: 1\n?b: c\n",
      "a: 1\n:b: c\n", "a: 1\nb:: c\n", "a: 1\n" + longKey + ": v\n", "a: 1\n" + longerKey + ": v\n",
      "a: 1\n" + wideKey + ": v\n", "a: 1\n" + wideKey + "x: v\n",
      // The next line: continued, indented more, less, or a document marker.
      "a:\n  b: 1\n  c: 2\n   d\n", "a:\n  b: 1\n  c: 2\n    d: 3\n", "a:\n  b: 1\n  c: 2\nd: 3\n",
      "a: 1\nb: 2\n---\nc: 3\n", "a: 1\nb: 2\n...\n", "a:\n  b: 1\n  c: 2\n  - d\n", "---: 1\n", "...: 1\n",
      "--- a: 1\n",
      // Items, the mapping they open, and the next item after it.
      "- a: 1\n  b: 2\n- a: 3\n  b: 4\n", "-  a: 1\n   b: 2\n", "- a: 1\n- b\n", "- a: 1\n-\tb: 2\n",
      "- a: 1\n  b: 2\n  - c\n", "p:\n- a: 1\n- a: 2\n", "p:\n  - a: 1\n    b: 2\n  - a: 3\nq: 4\n",
      "- - a: 1\n  - a: 2\n- a: 3\n", "- a: 1\n  b:\n    - c: 2\n      d: 3\n    - c: 4\n- a: 5\n",
      "- a: 1\n  b: 2\n - a: 3\n", "- &x a: 1\n- a: 2\n", "- !t a: 1\n- a: 2\n", "- ? a\n  : 1\n",
      "- a: 1\r\n  b: 2\r\n- a: 3\r\n", "- a: 1\n-   b: 2\n    c: 3\n", "-   a: 1\n- b: 2\n  c: 3\n",
      // Items whose mapping starts on the line below their "-", and what may stand after the "-".
      "-\n  a: 1\n  b: 2\n-\n  a: 3\n", "- \n  a: 1\n", "-  # c\n  a: 1\n", "-#c\n  a: 1\n", "-\n\n  # c\n  a: 1\n",
      "-\r\n  a: 1\r\n", "-\r  a: 1\n", "-\t\n  a: 1\n", "- \t\n  a: 1\n", "-\n\ta: 1\n", "-\n \ta: 1\n", "-\na: 1\n",
      "p:\n-\n  a: 1\n-\n  a: 2\nq: 3\n", "p:\n  -\n    a: 1\n  -\n    b: 2\n", "-\n  - a\n", "-\n  'a': 1\n",
      "- a: 1\n-\n  b: 2\n", "- a: 1\n-\n\n  b: 2\n", "- a: 1\n-\n- b: 2\n", "- a: 1\n-\n---\n", "- a: 1\n-",
      "- a: 1\n-\r\n  b: 2\r\n", "- a: 1\n- # c\n  b: 2\n", "-\n  " + longKey + ": v\n", "-\n  a: 1\n   b: 2\n",
      "-\n  a: 1\n  -\n    b: 2\n", "- - \n    a: 1\n",
      // Items of an indentless sequence, and what ends it.
      "p:\n- a: 1\n  b: 2\n- a: 3\nq: 4\n", "p:\n- a: 1\n  b:\n  - c: 2\n  - c: 3\n- a: 4\n", "p:\n- a: 1\n? b\n",
      "p:\n- a: 1\n  - b\n", "p:\n- a: 1\n-\tb: 2\n", "p:\n- a: 1\n - b: 2\n", "p:\n- - a: 1\n  - b\n- c\nq: 5\n",
      "p:\n- {a: 1}\n- a: 2\n- b\n", "p:\n- a: 1\n- &x b: 2\n- *x\n", "p:\n- a: 1\nq:\n- b: 2\n", "p:\n- a: 1\n",
      "p:\n  q:\n  - a: 1\n  - a: 2\nr: 3\n", "p:\n- a: 1\n-\n- a: 2\n", "p:\n- a: 1\n...\n", "p:\n- a: 1\n  b: 2\n  -\n",
      // Items that open sequences, "- - ...", and what they hold.
      "- - a\n", "- - - a: 1\n", "-  -   a\n", "- -\ta\n", "- - \n", "- -\n", "- --\n", "- -- a\n",
      "- - - a\n  - b\n- c\n", "a:\n- - b\n- c\n", "a:\n  - - b\n  - - c\n", "- - &x a\n- *x\n", "- - !t a\n",
      "- - [a]\n", "- - # c\n", "- - a\n    - b\n", "- - a\n   - b\n", "- - 'q'\n", "- - |\n  x\n", "-\t- a\n",
      "- - a\r\n- - b\r\n", "- - a: 1\n    b: 2\n  - c\n",
      // Flow mappings on their line: the end, blanks, what follows the "}".
      "- {name: P1, x: 1, y: 2}\n- {name: P2, x: -3, y: 4}\n", "{a: b}\n", "{a: b}", "{a: b}: c\n",
      "{a: b} : c\n", "{a: b}:c\n", "{a: b} # c\n", "{a: b}x\n", "{a: b}, c\n", "{a: b}{c: d}\n",
      "a: 1\n{b: c}: d\n", "a: 1\n{b: c}\n", "&x {a: b}: c\n", "!t {a: b}\n", "&x {a: b}\n",
      "p: {a: b}\nq: {c: d}\n", "p:\n  - {a: 1}\n  - {a: 2}\nq: 3\n", "--- {a: b}\n", "{a: b}\n--- {c: d}\n",
      "- [] {a: b}\n", "[{a: b}]\n", "[a, {b: c}]\n", "{a: b}\r\n- c\n", "- {a: b}\r\n- {c: d}\r\n",
      "{ a : b , c : d }\n", "{a:\tb}\n", "{\ta: b\t}\n", "{a: b c, d e: f}\n", "{a b : c}\n",
      // Their scalars: what ends a plain one in flow, quotes, and what needs a copy.
      "{a:b: c}\n", "{a: b:c}\n", "{a: b: c}\n", "{a?b: c}\n", "{a: b?c}\n", "{a: b#c}\n", "{a: b #c}\n",
      "{a: -1, -b: c}\n", "{a: - b}\n", "{-: a}\n", "{a: :b}\n", "{a: ?b}\n", "{?a: b}\n", "{a: b:}\n",
      "{'a': \"b\", \"c\":d}\n", "{\"a\":1}\n", "{'a''b': c}\n", "{a: \"b\\n\"}\n", "{'a' : 'b' , c: d}\n",
      "{a: 'b'c}\n", "{a: 'b' c}\n", "{a: 'b\n c'}\n", "{a: [b], c: d}\n", "{a: {b: c}}\n", "{a: &x b}\n",
      "{a: *x}\n", "{a: }\n", "{a: b,}\n", "{a}\n", "{a, b: c}\n", "{}\n", "{a: b, , c: d}\n", "{a: |}\n",
      "{a: b,\n c: d}\n", "{a: b\n}\n", "{a: b\r\n}\n", "{a: b\rc}\n", "{a: b", "{a: b,", "{a: ",
      "{n: Zo\xC3\xAB, x: \xE6\x9D\x8E}\n", "{\xC3\xA9: \xC2\xB0}\n", "{a: b\xC2\x85}\n", "{a: b \xC2\xB0}\n",
      "{a: 'Zo\xC3\xAB'}\n", "{\xC2\xB0 \xC3\xA9: b}\n", "{a: b\xE2\x80\xA8}\n",
      // A key's reach: from the "{", or from an older key before it.
      "{a: " + std::string(1019, 'v') + "}: c\n", "{a: " + std::string(1020, 'v') + "}: c\n",
      "{a: " + std::string(1021, 'v') + "}: c\n", "{a: " + std::string(1021, 'v') + "}\n",
      "&x {a: " + std::string(1016, 'v') + "}: c\n", "&x {a: " + std::string(1017, 'v') + "}: c\n",
      "a: 1\n{b: " + std::string(1019, 'v') + "}: c\n", "a: 1\n{b: " + std::string(1021, 'v') + "}: c\n",
      "a: 1\n&x {b: " + std::string(1021, 'v') + "}: c\n", "{a: " + wideKey.substr(0, 2038) + "}: c\n",
      "{a: " + wideKey.substr(0, 2040) + "}: c\n",
      // Items whose flow mapping is read whole: what may follow it on its line
      // and after it, what its scalars may start with there, and its reach.
      "- {a: 1}\n- {b: 2}", "- {a: 1} # c\n- {b: 2}\n", "- {a: 1}#c\n", "- {a: 1}\t\n", "- {a: 1} \n",
      "- {a: 1}: b\n", "- {a: 1} : b\n", "- {a: 1} x\n", "- {a: 1}, b\n", "- {a: 1}\rb\n",
      "- {a: 1}\xC2\x85- b\n", "-   {a: 1}\n", "-\t{a: 1}\n", "- &x {a: 1}\n- *x\n", "- !t {a: 1}\n",
      "- {a: 1}\n  - b\n", "- {a: 1}\n  b: c\n", "- {a: 1}\n-\n", "- {a: 1}\n@\n", "- {a: 1}\n\t- b\n",
      "- {a: 1}\n---\n- b\n", "k:\n- {a: 1}\n- {b: 2}\n", "- - {a: 1}\n  - {b: 2}\n",
      // The next item's "-" after an item read whole.
      "- {a: 1}\n\n  # c\n- {b: 2}\n", "- {a: 1} # c\n# d\n- {b: 2}\n", "- {a: 1}\n-\t{b: 2}\n",
      "- {a: 1}\n-  {b: 2}\n", "- {a: 1}\n - {b: 2}\n", "  - {a: 1}\n  - {b: 2}\n - c\n", "- {a: 1}\n- \n",
      "- {a: 1}\n- ", "- {a: 1}\n-", "- {a: 1}\n  \t\n- {b: 2}\n", "- {a: 1}\n- {b: 2}: c\n",
      "- {a: 1}\n- b: 2\n- - c\n- {d: 3}\n- e\n", "- {a: 1, :: 2}\n", "- {a: 1, :x: 2}\n", "- {?a: b}\n",
      "- {a: ?b}\n", "- {a: -b, -c: d}\n", "- {a: - b}\n", "- {a: 'b', \"c\": d}\n", "- {a: b, c}\n",
      "- {n: Zo\xC3\xAB, x: \xE6\x9D\x8E}\n", "- {a: " + std::string(1020, 'v') + "}\n- b\n",
      "- {a: " + std::string(1021, 'v') + "}\n- b\n", "- {" + longKey + ": v}\n", "- {" + longerKey + ": v}\n",
      // Nests that open and end one level a step, and what ends them.
      "- - - a\n- b\n", "- - a\n  - b\n  - - c\n", "- - - a\n    - b\n  - c\n- d\n", "a:\n  - - b\n  - c\nd: e\n",
      "- - a\n  b\n", "- - a\n - b\n", "[[[a]], [b], [[c], d]]\n", "[[a]]: b\n", "[[a], [b]: c]\n", "[[a]\n",
      "[[a]]]\n", "- [[a], b]\n", "[[a] b]\n", "[[a],]\n", "[[&x a], *x]\n", "[&x [a], !t [b]]\n", "[[{a: b}]]\n",
      // Entries of flow sequences, "{key: value, ...}" read whole: what lies
      // before the "{", what follows the "}", and keys that may still be found.
      "[\n{a: 1}, {b: 2}]\n", "k: [\n {a: 1}, {b: 2}]\n", "[\n{a: 1},{b: 2},{c: 3}]\n", "[\na, {b: 1}, c, {d: 2}]\n",
      "[\n  {a: 1},\n  {b: 2}\n]\n", "[\n  {a: 1},\n\n  {b: 2},\n  # c\n  {c: 3} # d\n]\n",
      "[\n{a: 1}, # c\n {b: 2}]\n", "[\n{a: 1},\t{b: 2}\t]\n", "[\n{a: 1},\r\n {b: 2}\r\n]\n", "[\n{a: 1},\r{b: 2}]\n",
      "[\n{a: 1},\xC2\x85{b: 2}]\n", "[\n{a: 1}, # \xC3\xA9\n {b: 2}]\n", "[\n{a: 1},\n{b: 2}]\n",
      "[\n{a: 1},\n--- {b: 2}]\n", "[\n{a: 1},\n...\n]\n", "[\n{a: 1}, {b: 2}: c]\n", "[\n{a: 1}, {b: 2} : c]\n",
      "[\n{a: 1}, {b: 2}\n: c]\n", "[\n{a: 1}, {b: 2}\n c: d]\n", "[\n{a: 1}, {b: 2}x]\n", "[\n{a: 1}, {b: 2} {c: 3}]\n", "[\n{a: 1}, {b: 2}",
      "[\n{a: 1}, {b: 2}\n", "[\n{a: 1}, {b: 2} ", "[\n{a: 1}, {b: 2},]\n", "[\n{a: 1}, , {b: 2}]\n",
      "[\n{a: 1}, {b: 2}]: c\n", "[\n{a: 1}, {b: 2}] : c\n", "[\n{a: 1}, &x {b: 2}, *x]\n", "[\n{a: 1}, !t {b: 2}]\n",
      "[\n{a: 1}, {b: 2\n}]\n", "[\n{a: 1}, {\n b: 2}]\n", "[\n{a: 1}, { }]\n", "[\n{a: 1}, {}]\n", "[\n{a: 1}, {b: [c]}]\n",
      "[\n{a: 1}, {b: 2}]]\n", "[\n[{a: 1}, {b: 2}], [{c: 3}, {d: 4}]]\n", "{p: [\n{a: 1}, {b: 2}]}\n",
      "{\"p\": [\n{\"n\": \"P1\", \"x\": 1}, {\"n\": \"P2\", \"x\": 2}]}\n", "- [\n  {a: 1}, {b: 2}]\n- [\n  {c: 3}, {d: 4}]\n",
      "[\n{a: 1}, {n: Zo\xC3\xAB, x: \xE6\x9D\x8E}, {c: 3}]\n", "\xEF\xBB\xBF[\n{a: 1}, {b: 2}]\n",
      "[\n{a: 1}, {b: 'c''d'}, {e: \"f\\n\"}]\n", "a: 1\n[{b: 2}, {c: 3}]: d\n", "a: 1\n[\n{b: 2}, {c: 3}]: d\n",
      "[\n{a: 1}, {b: " + std::string(1020, 'v') + "}]\n", "[\n{a: 1}, {b: " + std::string(1021, 'v') + "}]\n",
      "[\n{a: 1}, {b: " + std::string(1020, 'v') + "}: c]\n", "[\n{a: 1}, {b: " + std::string(1021, 'v') + "}: c]\n",
      "a: 1\n[{b: 2}, {c: " + std::string(1000, 'v') + "}, {d: 3}]: e\n",
      "[" + std::string(1020, ' ') + "{a: 1}, {b: 2}]\n", "[\n{a: 1}, {" + longerKey + ": v}]\n",
      // The "," after an entry read whole, queued at once: what lies before it and after it.
      "[\n{a: 1} ,{b: 2}]\n", "[\n{a: 1}\t, b]\n", "[\n{a: 1},, b]\n", "[\n{a: 1}, [b]]\n", "[\n{a: 1},: b]\n",
      "[\n{a: 1},\n]\n", "[\n{a: 1} , # c\n b]\n", "[\n{a: 1},\xC2\x85]\n", "[\n{a: 1},", "[\n{a: 1}, {b: 2}, c: d]\n",
      "[\n{a: 1}, ? b]\n", "[\n{a: 1}, {b: 2}, {c: 3}: d]\n", "[\n{a: 1},\n---\n]\n",
      // Flow mappings over several lines, read whole where each scalar is on
      // its line: the gaps between them, and what the token scan reads otherwise.
      "- {\n  a: 1,\n  b: 2\n}\n- {c: 3}\n", "- {a: 1,\n   b: 2}\n", "- {a:\n 1}\n", "- {a\n: 1}\n", "- {a: 1\n b}\n",
      "- {a: 1\n# c\n}\n", "- {a: 1 # c\n}\n", "- {a: 1, # c\n  b: 2}\n", "- {a: 1 # \xC3\xA9\n}\n",
      "- {a: 1,\n---\n}\n", "- {a:\n--- 1}\n", "- {a: 1\n...\n}\n", "- {a: 1,\n-b: 2}\n", "- {a: 1,\n---b: 2}\n",
      "- {a: 1,\n\tb: 2}\n", "- {a: 1,\n \t b: 2\t\n}\n", "- {a: 1,\r\n  b: 2\r\n}\n", "- {a: 1,\r  b: 2}\n",
      "- {a: 1,\n\n\n  b: 2}\n", "- {a: 'x',\n  \"b\": \"y\"\n}\n", "- {a: 1,\n  b: 2}: c\n", "- {a: 1,\n  b: 2} x\n",
      "- {a: 1, b\n : 2}\n", "- {a: 1,\n b: 2 \xC2\x85}\n", "- {a: 1, b: 2\n  }\n- c\n", "- {a: 1,\nb: 2}\n",
      "- {a: 1,\n  " + longKey + ": v}\n", "- {a: 1,\n  " + longerKey + ": v}\n",
      "- {a: " + std::string(1021, 'v') + ",\n b: 2}\n", "- {n: Zo\xC3\xAB,\n  x: \xE6\x9D\x8E}\n",
      "[\n  {\n    \"name\": \"P1\",\n    \"x\": 1\n  },\n  {\n    \"name\": \"P2\",\n    \"x\": 2\n  }\n]\n",
      "{\"p\": [\n  {\n    \"n\": 1\n  },\n  {\n    \"n\": 2\n  }\n]}\n", "[\n{a: 1}, {\nb: 2}]\n",
      "[\n{a: 1}, {\n...\n}]\n", "[\n{a: 1}, {b:\n  c, d: e}]\n",
      // Tabs after a line break: a plain scalar's scan refuses one that
      // indents less than the block, the scan between tokens takes them.
      "  - {a: 1\n \t, b: 2}\n", "  - {a: 1\n\t\t, b: 2}\n", "  - {a: 1\n   \t, b: 2}\n", "  - {a: 1 \t\n  \t}\n",
      "  - {a: 'b'\n \t, c: 2}\n", "  - {a:\n \tb, c: 2}\n", "  - {a: 1,\n \tb: 2}\n", "  - {a: 1\n # c\n\t, b: 2}\n",
      "[\n{a: 1}, {b: 2\n\t}]\n", "- - {a: 1\n    \t}\n",
      // Flow context, a key that must still be found, and an inner byte-order mark.
      "[a: 1]\n", "{a: 1,\nb: 2}\n", "a: 1\n'b\n  c': 2\n", "a: 1\nb: \xEF\xBB\xBF" "c\n", "a: {}\nb: 1\n",
  };
  for (const std::string& content : contents)
    EXPECT_EQ(tolvane::fuzz::checkReaderDiff(content), std::nullopt) << content;
}

// An item's mapping at the depth limit, inside 9,999 sequences, and past it,
// inside 10,000: the second is refused, unless it is a flow mapping, which
// opens no indentation level.
TEST(YamlLines, DepthLimitHolds) {
  for (int sequences : {9999, 10000}) {
    for (const char* item : {"a: 1\n", "{a: 1}\n"}) {
      std::string content;
      for (int i = 0; i < sequences; ++i) content += "- ";
      content += item;
      EXPECT_EQ(tolvane::fuzz::checkReaderDiff(content), std::nullopt) << sequences << item;
      const bool refused = problemOf(content).find("exceeded max depth of 10000") != std::string::npos;
      EXPECT_EQ(refused, sequences == 10000 && item[0] != '{') << sequences << item;
    }
  }
}

// Runs of brackets, which the scanner takes in one step where their own
// fetches would make the same tokens: what ends a run, what goes stale or
// fails within one, and the depth limit at its edge. Every problem as the
// token-by-token scan reports it, and every event as libyaml has it.
TEST(YamlLines, BracketRunsReadAsTheirTokens) {
  const auto brackets = [](int opening, std::string_view inner, int closing) {
    return std::string(opening, '[') + std::string(inner) + std::string(closing, ']');
  };
  const struct {
    std::string content, problem;
  } cases[] = {
      {"[[[a]]]\n[ [ [a] ] ]\n", "yaml: line 1: did not find expected <document start>"},
      {"[[[]]]: x\n", ""},
      {"[[a], [[b]], [[]]]\n", ""},
      {"[[a]\n", "yaml: line 1: did not find expected ',' or ']'"},
      {"[[]]]]\n", "yaml: did not find expected <document start>"},
      {"{a: [[b]]}\n", ""},
      {brackets(20, "a", 20) + ": b\n", ""},
      // A key that goes stale within a run: at the start of a line, where it
      // is required, and not.
      {brackets(1100, "", 1100) + ": b\n", "yaml: mapping values are not allowed in this context"},
      {"k: 1\n" + brackets(1100, "", 1100) + ": b\n", "yaml: line 2: could not find expected ':'"},
      // Keys still in reach at the end of a run whose first keys went stale:
      // the brackets they start cannot go out with those before them.
      {brackets(1100, "a]: b", 1099) + "\n", ""},
      {brackets(1030, "[a]: b", 1030) + ", [c]: d]\n", "yaml: did not find expected <document start>"},
      // A problem before a run that goes deeper than the limit is the one met.
      {"[a [" + brackets(10001, "", 0) + "\n", "yaml: did not find expected ',' or ']'"},
      {brackets(10000, "", 10000) + "\n", ""},
      {brackets(10001, "", 0) + "\n", "yaml: exceeded max depth of 10000"},
      {"- " + brackets(9999, "", 9999) + "\n- " + brackets(10001, "", 0) + "\n",
       "yaml: line 2: exceeded max depth of 10000"},
      {brackets(3000, "a", 3001) + "\n", "yaml: did not find expected <document start>"},
      // An entry's flow mapping read whole at the depth limit and past it.
      {brackets(9999, "\na, {b: 1}", 9999) + "\n", ""},
      {brackets(10000, "\na, {b: 1}", 10000) + "\n", "yaml: line 2: exceeded max depth of 10000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(problemOf(c.content), c.problem) << c.content.substr(0, 40);
    // libyaml looks at every level's key for every token: the deepest runs take it seconds.
    if (c.content.size() > 8000) continue;
    EXPECT_EQ(tolvane::fuzz::checkReaderDiff(c.content), std::nullopt) << c.content.substr(0, 40);
  }
}

// A handler may stop the parse at any event, one of a line read in one step
// or of a nest taken a level a step too: the parse ends there as a success,
// with no event after it.
TEST(YamlLines, HandlerStopsAtAnyEvent) {
  struct StopAt {
    int left;
    std::vector<yaml::EventType> taken;
    bool event(const yaml::Event& event) {
      taken.push_back(event.type);
      return --left > 0;
    }
  };
  const std::vector<std::string> contents = {
      "- a: 1\n  b: 2\n- c: 3\n", "- {a: 1, b: 2}\n- {c: 3}\n", "- - - a\n  - b\n- - c\n", "[[[a]], [b]]\n",
      "[\n{a: 1}, {b: 2, c: 3}, {d: 4}]\n",
      // Brackets whose keys are out of reach go out in runs.
      std::string(1100, '[') + std::string(1100, ']') + "\n"};
  for (const std::string& content : contents) {
    const yaml::Input input = yaml::decodeInput(content);
    yaml::TextStore store;
    StopAt all{1 << 30, {}};
    ASSERT_TRUE(yaml::Parser(input, store, all).parse());
    ASSERT_EQ(all.taken.back(), yaml::EventType::StreamEnd) << content;
    const int events = static_cast<int>(all.taken.size());
    for (int stop = 1; stop <= events; ++stop) {
      StopAt handler{stop, {}};
      yaml::TextStore texts;
      EXPECT_TRUE(yaml::Parser(input, texts, handler).parse()) << stop;
      EXPECT_EQ(handler.taken, std::vector(all.taken.begin(), all.taken.begin() + stop)) << content << stop;
    }
  }
}

}  // namespace
