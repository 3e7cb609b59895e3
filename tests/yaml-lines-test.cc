// Tests of the common lines read at once: each must read exactly as token by token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/reader_diff.h"
#include "yaml/input.h"
#include "yaml/parser.h"
#include "yaml/text_store.h"

namespace {

using tolvane::fuzz::detail::compareLineReading;
using tolvane::fuzz::detail::exactReading;

void expectSameReading(const std::vector<std::string>& contents) {
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    const yaml::Input input = yaml::decodeInput(content);
    EXPECT_EQ(compareLineReading(input), std::nullopt);
  }
}

// Lines at the edge of what is read at once, and their neighbours read token
// by token: every event, every mark and every problem must come out the same.
TEST(YamlLines, ReadAsTokenByToken) {
  expectSameReading({
      // Mapping lines: the end of the text, blanks, comments, other breaks.
      "a: 1\nb: 2\nc: 3\n", "a: 1\nb: 2", "a: 1\nb: 2 \n", "a: 1\nb: 2 # c\n", "a: 1\nb:  2\n",
      "a: 1\nb: 2\r\nc: 3\n", "a: 1\nb: 2\n\nc: 3\n", "a: 1\nb: 2\n# c\nd: 4\n", "a: 1\nb:\t2\n",
      "a: 1\nb: 2\n\tc: 3\n", "a: 1\nb: 2\xC2\x85" "c: 3\n", "a: 1\nb: 2\n\xC3\xA9: 3\n",
      // Values and keys that are not plain ordinary text, or not all of the line.
      "a: 1\nb: -2\n", "a: 1\nb: - 2\n", "a: 1\nb: .5\n", "a: 1\nb: 'q'\n", "a: 1\nb: *x\n",
      "a: 1\nb: c: d\n", "a: 1\nb: c:d\n", "a: 1\nb: c#d\n", "a: 1\nb: [c]\n", "a: 1\nb c: d\n",
      "a: 1\n-b: c\n", "a: 1\n.b: c\n", "a: 1\nb:c\n", "a: 1\n" + std::string(1001, 'k') + ": v\n",
      "a: 1\n" + std::string(1030, 'k') + ": v\n",
      // The next line: continued, indented more, less, or a document marker.
      "a:\n  b: 1\n  c: 2\n   d\n", "a:\n  b: 1\n  c: 2\n    d: 3\n", "a:\n  b: 1\n  c: 2\nd: 3\n",
      "a: 1\nb: 2\n---\nc: 3\n", "a: 1\nb: 2\n...\n", "a:\n  b: 1\n  c: 2\n  - d\n",
      // Items, the mapping they open, and the next item after it.
      "- a: 1\n  b: 2\n- a: 3\n  b: 4\n", "-  a: 1\n   b: 2\n", "- a: 1\n- b\n", "- a: 1\n-\tb: 2\n",
      "- a: 1\n  b: 2\n  - c\n", "p:\n- a: 1\n- a: 2\n", "p:\n  - a: 1\n    b: 2\n  - a: 3\nq: 4\n",
      "- - a: 1\n  - a: 2\n- a: 3\n", "- a: 1\n  b:\n    - c: 2\n      d: 3\n    - c: 4\n- a: 5\n",
      "- a: 1\n  b: 2\n - a: 3\n", "- &x a: 1\n- a: 2\n", "- !t a: 1\n- a: 2\n", "- ? a\n  : 1\n",
      // Flow context, a key that must still be found, and an inner byte-order mark.
      "[a: 1]\n", "{a: 1,\nb: 2}\n", "a: 1\n'b\n  c': 2\n", "a: 1\nb: \xEF\xBB\xBF" "c\n",
  });
}

// An item's mapping at the depth limit, inside 9,999 sequences, and past it,
// inside 10,000: the second is refused, whichever way its line is read.
TEST(YamlLines, DepthLimitHolds) {
  for (int sequences : {9999, 10000}) {
    std::string content;
    for (int i = 0; i < sequences; ++i) content += "- ";
    content += "a: 1\n";
    const yaml::Input input = yaml::decodeInput(content);
    EXPECT_EQ(compareLineReading(input), std::nullopt);
    const bool refused = exactReading(input, true).find("exceeded max depth of 10000") != std::string::npos;
    EXPECT_EQ(refused, sequences == 10000) << sequences;
  }
}

// A handler may stop the parse at any event, one of a line read at once
// too: the parse ends there as a success, with no event after it.
TEST(YamlLines, HandlerStopsAtAnyEvent) {
  struct StopAt {
    int left;
    std::vector<yaml::EventType> taken;
    bool event(const yaml::Event& event) {
      taken.push_back(event.type);
      return --left > 0;
    }
  };
  const yaml::Input input = yaml::decodeInput("- a: 1\n  b: 2\n- c: 3\n");
  yaml::TextStore store;
  StopAt all{1000, {}};
  ASSERT_TRUE(yaml::Parser(input, store, all).parse());
  ASSERT_EQ(all.taken.size(), 16u);  // to the stream's end
  for (int stop = 1; stop <= 16; ++stop) {
    StopAt handler{stop, {}};
    yaml::TextStore texts;
    EXPECT_TRUE(yaml::Parser(input, texts, handler).parse()) << stop;
    EXPECT_EQ(handler.taken, std::vector(all.taken.begin(), all.taken.begin() + stop)) << stop;
  }
}

}  // namespace
