// Tokens of the scanner and the positions they carry.
#pragma once

#include <cstdint>
#include <string_view>

namespace yaml {

// A position in the text: its byte offset, and as the reader counts it, the
// character index, the line and the column, all from 0. The text is shorter
// than 4 GiB, so each fits 32 bits.
struct Mark {
  std::uint32_t offset = 0;
  std::uint32_t index = 0;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

enum class TokenType : std::uint8_t {
  StreamStart,
  StreamEnd,
  VersionDirective,
  TagDirective,
  DocumentStart,
  DocumentEnd,
  BlockSequenceStart,
  BlockMappingStart,
  BlockEnd,
  FlowSequenceStart,
  FlowSequenceEnd,
  FlowMappingStart,
  FlowMappingEnd,
  BlockEntry,
  FlowEntry,
  Key,
  Value,
  Alias,
  Anchor,
  Tag,
  Scalar,
};

enum class ScalarStyle : std::uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

struct Token {
  TokenType type = TokenType::StreamStart;
  ScalarStyle style = ScalarStyle::Plain;
  // The flow level the scanner made it at, where the simple key it may start
  // is kept (an opening bracket's, one level out).
  std::uint16_t level = 0;
  // VersionDirective: the version numbers, of two digits at most.
  std::uint8_t major = 0, minor = 0;
  Mark start, end;
  // Scalar: its value. Alias, Anchor: the name. Tag, TagDirective: the handle.
  std::string_view value;
  // Tag: the suffix. TagDirective: the prefix.
  std::string_view suffix;
};

}  // namespace yaml
