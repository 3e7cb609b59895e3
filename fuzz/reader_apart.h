// Where our reader parts from libyaml 0.2.5 on purpose: the first place in an input where each such class applies.
#pragma once

#include <yaml.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reader_events.h"
#include "yaml/input.h"
#include "yaml/scanner.h"

namespace tolvane::fuzz::apart {

// libyaml's tokens of the first document, as far as it scans them.
struct Token {
  yaml_token_type_t type = YAML_NO_TOKEN;
  Place start, end;
  yaml_scalar_style_t style = YAML_ANY_SCALAR_STYLE;  // scalars
  std::string value;                                  // scalars
  int major = 0, minor = 0;                           // %YAML
  std::string handle, suffix;                         // tags, as C strings
};

struct Tokens {
  std::vector<Token> tokens;  // handed out, then those still queued when it failed
  std::size_t handedOut = 0;
  bool failed = false;
  std::string problem, context;
  Place problemPlace, contextPlace;
};

inline Token recordOf(const yaml_token_t& token) {
  Token record;
  record.type = token.type;
  record.start = detail::placeOf(token.start_mark);
  record.end = detail::placeOf(token.end_mark);
  if (token.type == YAML_SCALAR_TOKEN) {
    record.style = token.data.scalar.style;
    record.value.assign(reinterpret_cast<const char*>(token.data.scalar.value), token.data.scalar.length);
  } else if (token.type == YAML_VERSION_DIRECTIVE_TOKEN) {
    record.major = token.data.version_directive.major;
    record.minor = token.data.version_directive.minor;
  } else if (token.type == YAML_TAG_TOKEN) {
    record.handle = detail::text(token.data.tag.handle);
    record.suffix = detail::text(token.data.tag.suffix);
  }
  return record;
}

inline bool isDirective(yaml_token_type_t type) {
  return type == YAML_VERSION_DIRECTIVE_TOKEN || type == YAML_TAG_DIRECTIVE_TOKEN;
}

inline Tokens scanLibyaml(std::string_view bytes) {
  Tokens scan;
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return scan;
  const char* data = bytes.empty() ? "" : bytes.data();
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(data), bytes.size());
  bool content = false;  // a token of the first document's own
  for (;;) {
    yaml_token_t token;
    if (!yaml_parser_scan(&parser, &token)) {
      scan.failed = true;
      scan.problem = detail::text(reinterpret_cast<const yaml_char_t*>(parser.problem));
      scan.context = detail::text(reinterpret_cast<const yaml_char_t*>(parser.context));
      scan.problemPlace = detail::placeOf(parser.problem_mark);
      scan.contextPlace = detail::placeOf(parser.context_mark);
      // The tokens it scanned ahead for a simple key stay in its queue.
      scan.handedOut = scan.tokens.size();
      for (const yaml_token_t* queued = parser.tokens.head; queued != parser.tokens.tail; ++queued)
        scan.tokens.push_back(recordOf(*queued));
      break;
    }
    Token record = recordOf(token);
    yaml_token_delete(&token);
    const yaml_token_type_t type = record.type;
    // A directive or "---" after the first document's content starts the
    // next one. A version directive is kept past the first document's
    // tokens all the same: our reader scans it to end the document, and may
    // refuse its number there.
    if (content && (isDirective(type) || type == YAML_DOCUMENT_START_TOKEN)) {
      if (type == YAML_VERSION_DIRECTIVE_TOKEN) scan.tokens.push_back(std::move(record));
      break;
    }
    scan.tokens.push_back(std::move(record));
    scan.handedOut = scan.tokens.size();
    if (type == YAML_STREAM_END_TOKEN || type == YAML_DOCUMENT_END_TOKEN) break;
    if (type != YAML_STREAM_START_TOKEN && !isDirective(type)) content = true;
  }
  yaml_parser_delete(&parser);
  return scan;
}

// The decoded text, found by libyaml's character indexes.
class Characters {
 public:
  explicit Characters(std::string_view text) : text_(text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets_.push_back(i);
    }
  }

  std::string_view text() const { return text_; }
  std::size_t offset(std::uint64_t index) const { return index < offsets_.size() ? offsets_[index] : text_.size(); }
  // The text from the character `index` on.
  std::string_view from(std::uint64_t index) const { return text_.substr(offset(index)); }
  // The place of the byte `offset`, lines counted as the readers count them.
  Place placeAt(std::size_t offset) const {
    Place place;
    for (std::size_t i = 0; i < offset;) {
      const std::string_view rest = text_.substr(i);
      std::size_t width = 1;
      bool lineBreak = rest[0] == '\n' || rest[0] == '\r';
      if (rest.starts_with("\r\n")) {
        width = 2;
        ++place.index;
      } else if (rest.starts_with("\xC2\x85")) {
        width = 2;
        lineBreak = true;
      } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
        width = 3;
        lineBreak = true;
      } else {
        while (i + width < text_.size() && (static_cast<unsigned char>(text_[i + width]) & 0xC0) == 0x80) ++width;
      }
      ++place.index;
      if (lineBreak) {
        ++place.line;
        place.column = 0;
      } else {
        ++place.column;
      }
      i += width;
    }
    return place;
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> offsets_;  // of each character
};

inline bool isProperty(const Token& token) {
  return token.type == YAML_ANCHOR_TOKEN || token.type == YAML_TAG_TOKEN;
}

// Where the node of tokens[k] starts: at its anchor or tag, if any. A key
// found for it, or the mapping it starts, has the same place.
inline Place nodeStart(const std::vector<Token>& tokens, std::size_t k) {
  while (k > 0 && isProperty(tokens[k - 1])) --k;
  return tokens[k].start;
}

// Where the node that libyaml failed to scan starts: at the anchor or tag
// that it scanned just before, if any, else where the failing token starts.
inline Place failedNodeStart(const Tokens& scan) {
  std::size_t k = scan.tokens.size();
  while (k > 0 && isProperty(scan.tokens[k - 1])) --k;
  return k < scan.tokens.size() ? scan.tokens[k].start : scan.contextPlace;
}

inline bool opensFlow(yaml_token_type_t type) {
  return type == YAML_FLOW_SEQUENCE_START_TOKEN || type == YAML_FLOW_MAPPING_START_TOKEN;
}
inline bool closesFlow(yaml_token_type_t type) {
  return type == YAML_FLOW_SEQUENCE_END_TOKEN || type == YAML_FLOW_MAPPING_END_TOKEN;
}

// Where the outermost flow collection around the token at `k` starts, or
// the token itself outside any. Where a class changes what a collection
// holds, it changes where the collection ends, and so whether it is a simple
// key, which shows before its bracket: such a class parts from there, with
// the properties before it and what libyaml inserted before it for a key.
inline Place outermostCollectionStart(const std::vector<Token>& tokens, std::size_t k) {
  std::size_t outermost = k, depth = 0;
  for (std::size_t i = k; i-- > 0;) {
    if (closesFlow(tokens[i].type)) ++depth;
    if (!opensFlow(tokens[i].type)) continue;
    if (depth == 0)
      outermost = i;
    else
      --depth;
  }
  const auto inserted = [](const Token& token) {
    return (token.type == YAML_KEY_TOKEN || token.type == YAML_BLOCK_MAPPING_START_TOKEN) &&
           token.end.index == token.start.index;
  };
  while (outermost > 0 && (isProperty(tokens[outermost - 1]) || inserted(tokens[outermost - 1]))) --outermost;
  return tokens[outermost].start;
}

// A plain scalar in flow context holding "?": ours ends at the "?", which
// starts a key there, and libyaml's goes on. "[a?b]" is ["a?b"] to libyaml
// and a missing "," to us; "{k?#}: x" is a key to libyaml and, with its
// comment, an open mapping to us.
inline std::optional<Place> questionMarkInFlow(const Tokens& scan) {
  std::size_t depth = 0;
  for (std::size_t k = 0; k < scan.tokens.size(); ++k) {
    const Token& token = scan.tokens[k];
    if (opensFlow(token.type)) ++depth;
    if (closesFlow(token.type) && depth > 0) --depth;
    if (depth > 0 && token.type == YAML_SCALAR_TOKEN && token.style == YAML_PLAIN_SCALAR_STYLE &&
        token.value.find('?') != std::string::npos)
      return outermostCollectionStart(scan.tokens, k);
  }
  return std::nullopt;
}

// libyaml refuses ":" before "," "?" "[" "]" "{" "}" in a plain scalar in
// flow context; ours reads it as part of the scalar: "{a:}" is a mapping
// with the key "a:" to us.
inline std::optional<Place> colonBeforeFlowIndicator(const Tokens& scan) {
  if (scan.failed && scan.problem == "found unexpected ':'") return failedNodeStart(scan);
  return std::nullopt;
}

// Our tag shorthands may hold "," "[" "]", and no tag of ours ends at ",":
// libyaml ends a shorthand there, and lets any tag end at "," in flow
// context. "[!t,a]" is ["", "a"] tagged !t to libyaml; "!a,b c" is a scalar
// tagged !a,b to us and a missing blank to libyaml; libyaml finds no
// suffix in "!!,a". Inside a flow collection they part from the outermost
// one ("?" LF "[?!,0 ]:", "!" LF "[!,] }:").
inline std::optional<Place> flowIndicatorInTag(const Tokens& scan, const Characters& text) {
  for (std::size_t k = 0; k < scan.tokens.size(); ++k) {
    const Token& token = scan.tokens[k];
    if (token.type == YAML_TAG_TOKEN && text.from(token.end.index).starts_with(','))
      return outermostCollectionStart(scan.tokens, k);
  }
  const bool inTag = scan.context == "while scanning a tag" || scan.context == "while parsing a tag";
  const bool tagEnds = scan.problem == "did not find expected whitespace or line break" ||
                       scan.problem == "did not find expected tag URI";
  if (scan.failed && inTag && tagEnds && !text.from(scan.contextPlace.index).starts_with("!<")) {
    const std::string_view at = text.from(scan.problemPlace.index);
    if (!at.empty() && (at[0] == ',' || at[0] == '[' || at[0] == ']')) return failedNodeStart(scan);
  }
  return std::nullopt;
}

// We refuse the escape "\/" in a double-quoted scalar, which libyaml reads as
// "/", and read "\'" as "'", which libyaml refuses.
inline std::optional<Place> slashOrQuoteEscape(const Tokens& scan, const Characters& text) {
  for (std::size_t k = 0; k < scan.tokens.size(); ++k) {
    const Token& token = scan.tokens[k];
    if (token.type != YAML_SCALAR_TOKEN || token.style != YAML_DOUBLE_QUOTED_SCALAR_STYLE) continue;
    const std::size_t from = text.offset(token.start.index), to = text.offset(token.end.index);
    const std::string_view source = text.text().substr(from, to - from);
    for (std::size_t i = 0; i + 1 < source.size(); ++i) {
      if (source[i] != '\\') continue;
      if (source[i + 1] == '/') return nodeStart(scan.tokens, k);
      ++i;  // the escaped character, a backslash too
    }
  }
  if (scan.failed && scan.problem == "found unknown escape character" &&
      text.from(scan.problemPlace.index).starts_with("\\'"))
    return failedNodeStart(scan);
  return std::nullopt;
}

// A U+FEFF past the start. libyaml skips it where a token would start a
// line; our reader, once it has refilled its buffer at such a character,
// skips whatever character starts a line until its next refill. A refill
// takes place when fewer than the four characters the scanner asks for are
// left before the end of a window or of the text.
inline std::optional<Place> innerByteOrderMark(const yaml::Input& input, const Characters& text) {
  if (!input.innerByteOrderMark) return std::nullopt;
  const std::string_view all = text.text();
  const auto lineStart = [&](std::size_t at) {
    const std::string_view before = all.substr(0, at);
    return before.empty() || before.ends_with('\n') || before.ends_with('\r') || before.ends_with("\xC2\x85") ||
           before.ends_with("\xE2\x80\xA8") || before.ends_with("\xE2\x80\xA9");
  };
  // Fewer than four characters from `at` to `end`.
  const auto nearEnd = [&](std::size_t at, std::size_t end) {
    if (end < at) return false;
    std::size_t characters = 0;
    for (std::size_t i = at; i < end && characters < 4; ++i)
      characters += (static_cast<unsigned char>(all[i]) & 0xC0) != 0x80;
    return characters < 4;
  };
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  for (std::size_t at = all.find(mark); at != std::string_view::npos; at = all.find(mark, at + 1)) {
    bool refill = lineStart(at) || nearEnd(at, all.size());
    for (std::size_t window : input.windows) refill = refill || nearEnd(at, window);
    if (refill) return text.placeAt(at);
  }
  return std::nullopt;
}

// We refuse %YAML 1.2, which libyaml takes, and a version part of more than
// two digits ("found extremely long version number"), where libyaml reads
// up to nine: %YAML 001.1 is 1.1 to it.
inline std::optional<Place> refusedVersion(const Tokens& scan, const Characters& text) {
  for (const Token& token : scan.tokens) {
    if (token.type != YAML_VERSION_DIRECTIVE_TOKEN) continue;
    if (token.major == 1 && token.minor == 2) return token.start;
    const std::size_t from = text.offset(token.start.index), to = text.offset(token.end.index);
    std::size_t digits = 0;
    for (const char c : text.text().substr(from, to - from)) {
      digits = c >= '0' && c <= '9' ? digits + 1 : 0;
      if (digits > 2) return token.start;
    }
  }
  return std::nullopt;
}


// A tag of the primary handle whose suffix begins with an escaped NUL,
// "!%00...": libyaml keeps the suffix as a C string, finds it empty and
// reports the non-specific tag "!"; to us it is the handle's prefix and a
// suffix of its bytes, which a %TAG directive for "!" shows.
inline std::optional<Place> nulFirstInPrimarySuffix(const Tokens& scan) {
  for (std::size_t k = 0; k < scan.tokens.size(); ++k) {
    const Token& token = scan.tokens[k];
    if (token.type == YAML_TAG_TOKEN && token.handle.empty() && token.suffix == "!" &&
        token.end.index > token.start.index + 1)
      return nodeStart(scan.tokens, k);
  }
  return std::nullopt;
}

// We stop where more than yaml::maxDepth flow collections, or block
// indentation levels, are open; libyaml has no such limit.
inline std::optional<Place> deeperThanLimit(const Tokens& scan) {
  std::size_t flow = 0, block = 0;
  for (std::size_t k = 0; k < scan.tokens.size(); ++k) {
    const yaml_token_type_t type = scan.tokens[k].type;
    if (opensFlow(type) && ++flow > yaml::maxDepth) return nodeStart(scan.tokens, k);
    if (closesFlow(type) && flow > 0) --flow;
    if ((type == YAML_BLOCK_SEQUENCE_START_TOKEN || type == YAML_BLOCK_MAPPING_START_TOKEN) &&
        ++block > yaml::maxDepth)
      return scan.tokens[k].start;
    if (type == YAML_BLOCK_END_TOKEN && block > 0) --block;
  }
  return std::nullopt;
}

// A flow collection that is itself a simple key, but holds no token that
// could start a key at its own level: it is empty, or it starts with ",",
// ":" or "?" and no content follows a "," in it. Our reader lets go of the
// collection's key there, at once or, when it is empty between matching
// brackets, once the next token is not ":"; the key's ":" later on the line
// then lands after the bracket has been handed out. "[,]: x" is a mapping to libyaml and a sequence to us;
// "[] x: y" is a missing key to libyaml and the document [] to us. "[]: x"
// and "[]\nx: y" read alike.
inline std::optional<Place> keylessFlowCollection(const Tokens& scan) {
  const std::vector<Token>& tokens = scan.tokens;
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const Token& key = tokens[k - 1];
    const bool foundKey = key.type == YAML_KEY_TOKEN && key.end.index == key.start.index;
    // Or libyaml failed while it scanned on for a key that may be this one.
    const bool pendingKey = k >= scan.handedOut;
    if (!(foundKey || pendingKey) || !opensFlow(tokens[k].type)) continue;
    // The tokens of the collection's own level, as libyaml allows simple keys among them.
    bool allowed = true, keyed = false;
    std::size_t depth = 0, end = k + 1;
    for (; end < tokens.size() && !keyed; ++end) {
      const yaml_token_type_t type = tokens[end].type;
      if (depth == 0 && closesFlow(type)) break;
      if (depth == 0) {
        const bool content = type == YAML_SCALAR_TOKEN || type == YAML_ALIAS_TOKEN || isProperty(tokens[end]) ||
                             opensFlow(type);
        const bool foundInside = type == YAML_KEY_TOKEN && tokens[end].end.index == tokens[end].start.index;
        keyed = foundInside || (content && allowed);
        allowed = type == YAML_FLOW_ENTRY_TOKEN || type == YAML_BLOCK_ENTRY_TOKEN;
      }
      if (opensFlow(type)) ++depth;
      if (closesFlow(type)) --depth;
      // Back at the collection's level after an inner one: no key may follow.
      if (depth == 0 && closesFlow(type)) allowed = false;
    }
    if (keyed || end >= tokens.size()) continue;
    const bool matching = (tokens[k].type == YAML_FLOW_MAPPING_START_TOKEN) ==
                          (tokens[end].type == YAML_FLOW_MAPPING_END_TOKEN);
    const bool empty = end == k + 1;
    if (empty && matching && end + 1 < tokens.size() && tokens[end + 1].type == YAML_VALUE_TOKEN) continue;
    return nodeStart(tokens, k);
  }
  return std::nullopt;
}

// The first place where one of the classes above lets the readers part.
struct Parting {
  Place place;
  const char* name;
};

inline std::optional<Parting> firstParting(std::string_view bytes, const yaml::Input& input) {
  const Tokens scan = scanLibyaml(bytes);
  const Characters text(input.text);
  std::optional<Parting> first;
  auto consider = [&](const char* name, std::optional<Place> place) {
    if (place && (!first || place->index < first->place.index)) first = Parting{*place, name};
  };
  consider("questionMarkInFlow", questionMarkInFlow(scan));
  consider("colonBeforeFlowIndicator", colonBeforeFlowIndicator(scan));
  consider("flowIndicatorInTag", flowIndicatorInTag(scan, text));
  consider("slashOrQuoteEscape", slashOrQuoteEscape(scan, text));
  consider("nulFirstInPrimarySuffix", nulFirstInPrimarySuffix(scan));
  consider("innerByteOrderMark", innerByteOrderMark(input, text));
  consider("refusedVersion", refusedVersion(scan, text));
  consider("deeperThanLimit", deeperThanLimit(scan));
  consider("keylessFlowCollection", keylessFlowCollection(scan));
  return first;
}

}  // namespace tolvane::fuzz::apart
