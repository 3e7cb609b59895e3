// What the reader tests look at in a parse: its message, or the scalars it read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/parse.h"
#include "yaml/tree.h"

namespace yaml::support {

// The parse's message, or "" when it succeeded.
inline std::string readMessage(std::string_view content) {
  Tree tree;
  return parseFirstDocument(content, tree).value_or("");
}

struct MessageCase {
  std::string content;
  std::string_view message;  // "" for a parse that succeeds
};

// Each case's message, traced by its size and start when it differs.
inline void expectMessages(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.content.size() << " bytes: " << c.content.substr(0, 60));
    EXPECT_EQ(readMessage(c.content), c.message);
  }
}

// A scalar as the tests compare it.
struct Leaf {
  std::string text;
  std::string tag;      // "" when the scalar has none
  std::uint32_t line;  // counted from 1
};

// The scalars of the first document in document order. This is the only
// place that reads the tree, so that a change of its accessors stays here.
inline std::vector<Leaf> readLeaves(std::string_view content, std::string& message) {
  Tree tree;
  std::vector<Leaf> leaves;
  message = parseFirstDocument(content, tree).value_or("");
  if (!message.empty()) return leaves;
  for (std::uint32_t i = 0; i < tree.size(); ++i) {
    const Node& node = tree.node(i);
    if (node.kind != NodeKind::Scalar) continue;
    leaves.push_back({std::string(tree.text(node)), tree.tag(i).text(), node.line});
  }
  return leaves;
}

// The scalars' texts, or the one entry "error: <message>".
inline std::vector<std::string> scalarTexts(std::string_view content) {
  std::string message;
  std::vector<Leaf> leaves = readLeaves(content, message);
  if (!message.empty()) return {"error: " + message};
  std::vector<std::string> texts;
  for (Leaf& leaf : leaves) texts.push_back(std::move(leaf.text));
  return texts;
}

// The text of the last scalar: the value of "key: value" and of the last
// entry of a list.
inline std::string lastScalar(std::string_view content) {
  std::vector<std::string> texts = scalarTexts(content);
  return texts.empty() ? "no scalar" : texts.back();
}

}  // namespace yaml::support
