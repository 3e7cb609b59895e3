// The events of the first document as our reader and libyaml each give them, with every mark.
#pragma once

#include <yaml.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yaml/event.h"
#include "yaml/input.h"
#include "yaml/parser.h"
#include "yaml/text_store.h"

namespace tolvane::fuzz {

// A position as both readers count it: characters (CR LF is two), lines and
// columns, all from 0.
struct Place {
  // Other comparisons order places by index alone. The line serves to tell whether a key's mapping
  // starts on the same line as a parting, and the column only counts in equality and messages.
  std::uint64_t index = 0;
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  // All three numbers must match, so a reader that has the right index but miscounts a line break
  // still shows up as a difference.
  bool operator==(const Place&) const = default;
};

// One event as both readers can tell it.
struct EventRecord {
  yaml::EventType type = yaml::EventType::StreamStart;
  bool flow = false;                                   // collections
  yaml::ScalarStyle style = yaml::ScalarStyle::Plain;  // scalars
  // For a block mapping opened by a key, end equals start; settle recognises such mappings by
  // that.
  Place start, end;
  std::string anchor;  // aliases: the name referred to
  // No tag and an empty tag are different values here and compare unequal.
  std::optional<std::string> tag;
  std::string value;

  // Compares every field, including those that do not apply to the type, so both recordOf
  // overloads must leave such fields at their defaults.
  bool operator==(const EventRecord&) const = default;
};

// The events of one reader up to the first document's end, and how it stopped.
struct Reading {
  // After a failure this still holds the events delivered before it, which are compared too.
  std::vector<EventRecord> events;
  bool failed = false;
  bool encodingFailure = false;  // a byte the decoder refused
  // Kept word for word from libyaml, because compareBefore matches one of its messages exactly.
  std::string problem;           // the reader's own words
  Place problemPlace;            // where the failure was noticed
  // Where the last event starts, or where the failure was noticed, as a byte
  // offset in the decoded text (our reader only).
  std::uint64_t lastOffset = 0;
};

namespace detail {

inline Place placeOf(const yaml::Mark& mark) { return {mark.index, mark.line, mark.column}; }
inline Place placeOf(const yaml_mark_t& mark) { return {mark.index, mark.line, mark.column}; }

// Copies what it needs into strings the record owns, so a record stays usable once the parser has
// moved on.
inline EventRecord recordOf(const yaml::Event& event) {
  EventRecord record;
  record.type = event.type;
  record.flow = event.flow;
  record.start = placeOf(event.start);
  record.end = placeOf(event.end);
  record.anchor = event.anchor;
  // libyaml keeps prefix and suffix as C strings: a "%00" escape ends each.
  if (event.tagged) {
    // Each part is cut before joining: prefix "p\0q" with suffix "s" gives "ps", where cutting the
    // joined string would give "p". Without a NUL, find returns npos and substr keeps the whole
    // part.
    const auto cString = [](std::string_view part) { return part.substr(0, part.find('\0')); };
    record.tag = std::string(cString(event.tagPrefix)) + std::string(cString(event.tagSuffix));
  }
  // Other events keep the default style and an empty value, as in the libyaml overload, so
  // equality never depends on them.
  if (event.type == yaml::EventType::Scalar) {
    record.style = event.style;
    record.value = event.value;
  }
  return record;
}

// A null pointer, libyaml's way of saying there is no anchor, becomes the empty string.
inline std::string text(const yaml_char_t* chars) {
  return chars ? std::string(reinterpret_cast<const char*>(chars)) : std::string();
}

// Unlike text, this keeps null apart from an empty string.
inline std::optional<std::string> tag(const yaml_char_t* chars) {
  if (!chars) return std::nullopt;
  return text(chars);
}

inline yaml::ScalarStyle styleOf(yaml_scalar_style_t style) {
  switch (style) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: return yaml::ScalarStyle::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return yaml::ScalarStyle::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE: return yaml::ScalarStyle::Literal;
    case YAML_FOLDED_SCALAR_STYLE: return yaml::ScalarStyle::Folded;
    default: return yaml::ScalarStyle::Plain;
  }
}

// Must run before yaml_event_delete, which frees the strings read here.
inline EventRecord recordOf(const yaml_event_t& event) {
  EventRecord record;
  record.start = placeOf(event.start_mark);
  record.end = placeOf(event.end_mark);
  switch (event.type) {
    case YAML_STREAM_START_EVENT: record.type = yaml::EventType::StreamStart; break;
    case YAML_STREAM_END_EVENT: record.type = yaml::EventType::StreamEnd; break;
    case YAML_DOCUMENT_START_EVENT: record.type = yaml::EventType::DocumentStart; break;
    case YAML_DOCUMENT_END_EVENT: record.type = yaml::EventType::DocumentEnd; break;
    case YAML_ALIAS_EVENT:
      record.type = yaml::EventType::Alias;
      record.anchor = text(event.data.alias.anchor);
      break;
    case YAML_SCALAR_EVENT:
      record.type = yaml::EventType::Scalar;
      record.anchor = text(event.data.scalar.anchor);
      record.tag = tag(event.data.scalar.tag);
      // Taken by length, since a scalar may contain NUL characters and reading it as a C string
      // would stop at the first.
      record.value.assign(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length);
      record.style = styleOf(event.data.scalar.style);
      break;
    case YAML_SEQUENCE_START_EVENT:
      record.type = yaml::EventType::SequenceStart;
      record.anchor = text(event.data.sequence_start.anchor);
      record.tag = tag(event.data.sequence_start.tag);
      record.flow = event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE;
      break;
    case YAML_SEQUENCE_END_EVENT: record.type = yaml::EventType::SequenceEnd; break;
    case YAML_MAPPING_START_EVENT:
      record.type = yaml::EventType::MappingStart;
      record.anchor = text(event.data.mapping_start.anchor);
      record.tag = tag(event.data.mapping_start.tag);
      record.flow = event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE;
      break;
    case YAML_MAPPING_END_EVENT: record.type = yaml::EventType::MappingEnd; break;
    // The record keeps its default type, StreamStart.
    case YAML_NO_EVENT: break;
  }
  return record;
}

// A stream without a document has no DocumentEnd, so StreamEnd has to stop the reading as well.
inline bool endsReading(yaml::EventType type) {
  return type == yaml::EventType::DocumentEnd || type == yaml::EventType::StreamEnd;
}

inline Reading readOurs(const yaml::Input& input) {
  // The parser hands each event to this sink, and a false return asks it to stop. A stop at the
  // document's end is not a failure: only a false result from parse is recorded as one.
  struct Recorder {
    Reading reading;
    bool event(const yaml::Event& event) {
      reading.events.push_back(recordOf(event));
      reading.lastOffset = event.start.offset;
      return !endsReading(event.type);
    }
  } recorder;
  yaml::TextStore store;
  yaml::Parser parser(input, store, recorder);
  Reading& reading = recorder.reading;
  if (!parser.parse()) {
    reading.failed = true;
    reading.encodingFailure = parser.problem().kind == yaml::ProblemClass::Encoding;
    reading.problem = parser.problem().message();
    reading.problemPlace = placeOf(parser.problem().mark);
    // Replaces the last event's start, so that compareBadBytes can tell whether the failure was
    // noticed at the end of the decoded text or before it.
    reading.lastOffset = parser.problem().mark.offset;
  }
  // The name is a reference to a member, so a plain return would copy all the events.
  return std::move(reading);
}

inline Reading readLibyaml(std::string_view bytes) {
  Reading reading;
  yaml_parser_t parser;
  // Returning here skips yaml_parser_delete, as a failed initialize has already released its
  // buffers.
  if (!yaml_parser_initialize(&parser)) {
    reading.failed = true;
    reading.problem = "libyaml could not start";
    return reading;
  }
  // libyaml wants a pointer even for no bytes.
  const char* data = bytes.empty() ? "" : bytes.data();
  // libyaml keeps the pointer without copying, so the bytes must outlive the parsing loop.
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(data), bytes.size());
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      reading.failed = true;
      // A reader error covers malformed sequences and also characters that libyaml does not allow
      // in a stream.
      reading.encodingFailure = parser.error == YAML_READER_ERROR;
      // The message may be null, as when memory runs out; text then gives an empty string.
      reading.problem = text(reinterpret_cast<const yaml_char_t*>(parser.problem));
      reading.problemPlace = placeOf(parser.problem_mark);
      break;
    }
    reading.events.push_back(recordOf(event));
    yaml_event_delete(&event);
    // The type is read from the record because yaml_event_delete has cleared the event.
    if (endsReading(reading.events.back().type)) break;
  }
  yaml_parser_delete(&parser);
  return reading;
}

inline const char* nameOf(yaml::EventType type) {
  switch (type) {
    case yaml::EventType::StreamStart: return "stream-start";
    case yaml::EventType::StreamEnd: return "stream-end";
    case yaml::EventType::DocumentStart: return "document-start";
    case yaml::EventType::DocumentEnd: return "document-end";
    case yaml::EventType::Alias: return "alias";
    case yaml::EventType::Scalar: return "scalar";
    case yaml::EventType::SequenceStart: return "sequence-start";
    case yaml::EventType::SequenceEnd: return "sequence-end";
    case yaml::EventType::MappingStart: return "mapping-start";
    case yaml::EventType::MappingEnd: return "mapping-end";
  }
  return "?";
}

// Index, then line and column, all from 0: index 12 on the second line, fourth column, gives
// "12/1:3".
inline std::string describe(const Place& p) {
  return std::to_string(p.index) + "/" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

// A flow sequence written "&a [" at the start of the input gives "sequence-start at 0/0:0-4/0:4
// flow &a". An alias's name is shown with "&" too, and an empty tag shows as "<>".
inline std::string describe(const EventRecord& e) {
  std::string out = nameOf(e.type);
  out += " at " + describe(e.start) + "-" + describe(e.end);
  if (e.flow) out += " flow";
  if (!e.anchor.empty()) out += " &" + e.anchor;
  if (e.tag) out += " <" + *e.tag + ">";
  if (e.type == yaml::EventType::Scalar)
    out += " style " + std::to_string(static_cast<int>(e.style)) + " \"" + e.value + "\"";
  return out;
}

// Only a failed reading shows a place and the reader's message; one that ended shows just its
// event count.
inline std::string describe(const Reading& r) {
  return r.failed ? "failed after " + std::to_string(r.events.size()) + " events at " + describe(r.problemPlace) +
                        " (" + r.problem + ")"
                  : "ended after " + std::to_string(r.events.size()) + " events";
}

}  // namespace detail
}  // namespace tolvane::fuzz
