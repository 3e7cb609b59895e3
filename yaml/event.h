// Events of the parser: the document's structure as a stream, in document order.
#pragma once

#include <cstdint>
#include <string_view>

#include "yaml/token.h"

namespace yaml {

enum class EventType : std::uint8_t {
  StreamStart,
  StreamEnd,
  DocumentStart,
  DocumentEnd,
  Alias,
  Scalar,
  SequenceStart,
  SequenceEnd,
  MappingStart,
  MappingEnd,
};

struct Event {
  EventType type = EventType::StreamStart;
  ScalarStyle style = ScalarStyle::Plain;  // Scalar
  bool flow = false;                       // SequenceStart, MappingStart
  bool tagged = false;
  Mark start, end;
  std::string_view anchor;  // Alias: the name it refers to
  // The tag, resolved against the %TAG directives: prefix then suffix.
  std::string_view tagPrefix, tagSuffix;
  std::string_view value;  // Scalar
};

}  // namespace yaml
