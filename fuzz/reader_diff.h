// Body of the differential fuzz target: our reader's events against libyaml's, up to the first document's end.
#pragma once

#include <yaml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "yaml/event.h"
#include "yaml/input.h"
#include "yaml/parser.h"
#include "yaml/scanner.h"
#include "yaml/text_store.h"

namespace tolvane::fuzz {

// One event as both readers can tell it.
struct EventRecord {
  yaml::EventType type = yaml::EventType::StreamStart;
  bool flow = false;                                   // collections
  yaml::ScalarStyle style = yaml::ScalarStyle::Plain;  // scalars
  std::uint64_t line = 0;                              // of the start, from 0
  std::string anchor;                                  // aliases: the name referred to
  std::optional<std::string> tag;
  std::string value;

  bool operator==(const EventRecord&) const = default;
};

// The events of one reader up to the first document's end, and how it stopped.
struct Reading {
  std::vector<EventRecord> events;
  bool failed = false;
  bool encodingFailure = false;  // a byte the decoder refused
  std::string problem;           // the reader's own words, for the report only
  // Where the last event starts, or where the failure was noticed, in the decoded text.
  std::uint64_t lastOffset = 0;
};

// Inputs where our reader parts from libyaml 0.2.5 on purpose. Each looks at
// the decoded UTF-8 text, or at the raw bytes where the encoding is the point,
// and errs on the side of matching too much.
namespace apart {

inline bool isFlowIndicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }
inline bool isBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes of the blank or line break at `i`, NEL, LS and PS included; 0 for none.
inline std::size_t spaceWidth(std::string_view text, std::size_t i) {
  if (isBlankOrBreak(text[i])) return 1;
  const std::string_view rest = text.substr(i);
  if (rest.starts_with("\xC2\x85")) return 2;
  if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3;
  return 0;
}

// Offset of the first "[" or "{"; npos when there is none.
inline std::size_t firstFlowOpening(std::string_view text) { return text.find_first_of("[{"); }

// Our plain scalars end at "?" in flow context, libyaml's go on.
inline bool questionMarkInFlow(std::string_view text) {
  const std::size_t flow = firstFlowOpening(text);
  return flow != std::string_view::npos && text.find('?', flow) != std::string_view::npos;
}

// libyaml refuses ":" before a flow indicator or "?" in flow context; ours
// reads it as part of a plain scalar, or as a value indicator.
inline bool colonBeforeFlowIndicator(std::string_view text) {
  for (std::size_t i = firstFlowOpening(text); i < text.size() && i + 1 < text.size(); ++i) {
    if (text[i] == ':' && (isFlowIndicator(text[i + 1]) || text[i + 1] == '?')) return true;
  }
  return false;
}

// Our tags may hold flow indicators; libyaml's only in the verbatim form, and
// libyaml lets a tag end at "," in flow context.
inline bool flowIndicatorInTag(std::string_view text) {
  for (std::size_t i = text.find('!'); i < text.size(); i = text.find('!', i + 1)) {
    for (std::size_t k = i + 1; k < text.size() && !isBlankOrBreak(text[k]); ++k) {
      if (isFlowIndicator(text[k])) return true;
    }
  }
  return false;
}

// "\/" is refused by us and read by libyaml; "\'" the other way round.
inline bool slashOrQuoteEscape(std::string_view text) {
  return text.find("\\/") != std::string_view::npos || text.find("\\'") != std::string_view::npos;
}

// Our reader's buffer rule skips a character where a byte-order mark starts
// the buffer; libyaml reads a byte-order mark past the start as content.
inline bool innerByteOrderMark(std::string_view bytes) {
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (utf16)
    return bytes.find("\xFF\xFE", 1) != std::string_view::npos ||
           bytes.find("\xFE\xFF", 1) != std::string_view::npos;
  return bytes.find("\xEF\xBB\xBF", 1) != std::string_view::npos;
}

// We refuse every %YAML version but 1.1; libyaml takes 1.2 as well.
inline bool versionOtherThan11(std::string_view text) {
  for (std::size_t i = text.find("%YAML"); i < text.size(); i = text.find("%YAML", i + 1)) {
    std::size_t k = i + 5;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    const std::string_view version = text.substr(k);
    if (!version.starts_with("1.1") || (version.size() > 3 && version[3] >= '0' && version[3] <= '9'))
      return true;
  }
  return false;
}

// We stop past yaml::maxDepth levels; each level takes a character at least.
inline bool deepEnough(std::string_view text) { return text.size() > yaml::maxDepth; }

// A flow collection that opens without a simple key of its own: empty, or
// first "," ":" "?" or "- ", after blanks, breaks and comments. Our reader
// lets go of a simple key there (the one its bracket started, or the next
// one) and may end the document after it; libyaml keeps the key.
inline bool keylessFlowCollection(std::string_view text) {
  for (std::size_t i = firstFlowOpening(text); i < text.size(); i = text.find_first_of("[{", i + 1)) {
    std::size_t k = i + 1;
    while (k < text.size()) {
      if (const std::size_t width = spaceWidth(text, k)) {
        k += width;
      } else if (text[k] == '#') {
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || spaceWidth(text, k) == 0)) ++k;
      } else {
        break;
      }
    }
    if (k == text.size()) continue;
    const char c = text[k];
    if (c == ']' || c == '}' || c == ',' || c == ':' || c == '?') return true;
    if (c == '-' && (k + 1 == text.size() || spaceWidth(text, k + 1) > 0)) return true;
  }
  return false;
}

// Every class above: such inputs are not compared at all.
inline bool deliberately(std::string_view bytes, std::string_view text) {
  return questionMarkInFlow(text) || colonBeforeFlowIndicator(text) || flowIndicatorInTag(text) ||
         slashOrQuoteEscape(text) || innerByteOrderMark(bytes) || versionOtherThan11(text) ||
         deepEnough(text) || keylessFlowCollection(text);
}

}  // namespace apart

namespace detail {

inline EventRecord recordOf(const yaml::Event& event) {
  EventRecord record;
  record.type = event.type;
  record.flow = event.flow;
  record.line = event.start.line;
  record.anchor = event.anchor;
  // libyaml keeps prefix and suffix as C strings: a "%00" escape ends each.
  if (event.tagged) {
    const auto cString = [](std::string_view part) { return part.substr(0, part.find('\0')); };
    record.tag = std::string(cString(event.tagPrefix)) + std::string(cString(event.tagSuffix));
  }
  if (event.type == yaml::EventType::Scalar) {
    record.style = event.style;
    record.value = event.value;
  }
  return record;
}

inline std::string text(const yaml_char_t* chars) {
  return chars ? std::string(reinterpret_cast<const char*>(chars)) : std::string();
}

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

inline EventRecord recordOf(const yaml_event_t& event) {
  EventRecord record;
  record.line = event.start_mark.line;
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
    case YAML_NO_EVENT: break;
  }
  return record;
}

inline bool endsReading(yaml::EventType type) {
  return type == yaml::EventType::DocumentEnd || type == yaml::EventType::StreamEnd;
}

inline Reading readOurs(const yaml::Input& input) {
  Reading reading;
  yaml::TextStore store;
  yaml::Parser parser(input, store);
  for (;;) {
    const yaml::Event* event = parser.next();
    if (!event) {
      reading.failed = true;
      reading.encodingFailure = parser.problem().kind == yaml::ProblemClass::Encoding;
      reading.problem = parser.problem().message();
      reading.lastOffset = parser.problem().mark.offset;
      return reading;
    }
    reading.events.push_back(recordOf(*event));
    reading.lastOffset = event->start.offset;
    if (endsReading(event->type)) return reading;
  }
}

inline Reading readLibyaml(std::string_view bytes) {
  Reading reading;
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) {
    reading.failed = true;
    reading.problem = "libyaml could not start";
    return reading;
  }
  // libyaml wants a pointer even for no bytes.
  const char* data = bytes.empty() ? "" : bytes.data();
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(data), bytes.size());
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      reading.failed = true;
      reading.encodingFailure = parser.error == YAML_READER_ERROR;
      reading.problem = text(reinterpret_cast<const yaml_char_t*>(parser.problem));
      break;
    }
    reading.events.push_back(recordOf(event));
    yaml_event_delete(&event);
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

inline std::string describe(const EventRecord& e) {
  std::string out = nameOf(e.type);
  out += " line " + std::to_string(e.line);
  if (e.flow) out += " flow";
  if (!e.anchor.empty()) out += " &" + e.anchor;
  if (e.tag) out += " <" + *e.tag + ">";
  if (e.type == yaml::EventType::Scalar)
    out += " style " + std::to_string(static_cast<int>(e.style)) + " \"" + e.value + "\"";
  return out;
}

inline std::string describe(const Reading& r) {
  return r.failed ? "failed after " + std::to_string(r.events.size()) + " events (" + r.problem + ")"
                  : "ended after " + std::to_string(r.events.size()) + " events";
}

// The first event where the readings part, among the first `count`.
inline Finding firstDifference(const Reading& ours, const Reading& theirs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (ours.events[i] != theirs.events[i])
      return "event " + std::to_string(i) + ": ours " + describe(ours.events[i]) + ", libyaml " +
             describe(theirs.events[i]);
  }
  return std::nullopt;
}

// Bad bytes: both must notice them, except that our reader may end the
// document before the 512-byte window that holds them. Where each notices
// them is not comparable, libyaml decoding 16 KiB at once.
inline Finding compareBadBytes(const yaml::Input& input, const Reading& ours, const Reading& theirs) {
  // Our decoder looks at every byte, whatever the scanner gets to.
  if (!input.problem) return "libyaml refused bytes our decoder took: " + describe(theirs);
  if (ours.failed && !ours.encodingFailure && ours.lastOffset >= input.text.size())
    return "our reader took bad bytes for the end: " + describe(ours);
  if (ours.failed) return theirs.failed ? Finding{} : "only our reader failed: " + describe(ours);
  if (ours.events.back().type != yaml::EventType::DocumentEnd || ours.lastOffset >= input.text.size())
    return "our reader read past its bad bytes: " + describe(ours);
  return std::nullopt;
}

// The same events up to the first document's end, and a failure in both or
// in neither; where one fails, the events before it must agree.
inline Finding compare(const yaml::Input& input, const Reading& ours, const Reading& theirs) {
  const bool badBytes = input.problem || ours.encodingFailure || theirs.encodingFailure;
  if (badBytes && (ours.failed || theirs.failed)) return compareBadBytes(input, ours, theirs);

  const std::size_t common = std::min(ours.events.size(), theirs.events.size());
  if (Finding difference = firstDifference(ours, theirs, common)) return difference;
  // A stale required simple key fails libyaml as soon as it scans past the
  // key's line, ours once the key reaches the head of the queue or is
  // removed: the events before the failures may differ in number, but the
  // key's token lies inside the document, so neither can end it unfailed.
  if (ours.failed != theirs.failed || (!ours.failed && ours.events.size() != theirs.events.size()))
    return "ours " + describe(ours) + ", libyaml " + describe(theirs);
  return std::nullopt;
}


// Every event with all its marks, and the problem with its mark: what reading
// lines at once must leave as reading them token by token.
inline std::string exactReading(const yaml::Input& input, bool wholeLines) {
  yaml::TextStore store;
  yaml::Parser parser(input, store, wholeLines);
  std::string out;
  auto mark = [&](const yaml::Mark& m) {
    out += ' ' + std::to_string(m.offset) + '/' + std::to_string(m.index) + '/' +
           std::to_string(m.line) + '/' + std::to_string(m.column);
  };
  for (;;) {
    const yaml::Event* event = parser.next();
    if (!event) {
      out += "problem " + parser.problem().message();
      mark(parser.problem().mark);
      return out;
    }
    out += std::to_string(static_cast<int>(event->type)) + ' ' + std::to_string(static_cast<int>(event->style)) +
           (event->flow ? " flow" : "") + (event->tagged ? " tagged" : "");
    mark(event->start);
    mark(event->end);
    for (std::string_view text : {event->anchor, event->tagPrefix, event->tagSuffix, event->value})
      out.append(" |").append(text);
    out += '\n';
    if (endsReading(event->type)) return out;
  }
}

inline Finding compareLineReading(const yaml::Input& input) {
  const std::string lines = exactReading(input, true), tokens = exactReading(input, false);
  if (lines == tokens) return std::nullopt;
  std::size_t at = 0;
  while (lines[at] == tokens[at]) ++at;
  const std::size_t from = lines.rfind('\n', at) == std::string::npos ? 0 : lines.rfind('\n', at) + 1;
  return "lines read at once part from token by token: " + lines.substr(from, 200) + " against " +
         tokens.substr(from, 200);
}

}  // namespace detail

// Raw bytes through our reader and through libyaml, compared event by event;
// inputs of the classes in `apart` are left out. Before that, our reader
// against itself: lines read at once against token by token, on every input.
inline Finding checkReaderDiff(std::string_view bytes) {
  const yaml::Input input = yaml::decodeInput(bytes);
  if (Finding parted = detail::compareLineReading(input)) return parted;
  if (apart::deliberately(bytes, input.text)) return std::nullopt;
  return detail::compare(input, detail::readOurs(input), detail::readLibyaml(bytes));
}

}  // namespace tolvane::fuzz
