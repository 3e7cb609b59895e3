// Explicit tags on scalars: standard tags resolve and must agree, !!binary decodes, others are text.
#include "yaml/scalar.h"

#include "yaml/base64.h"

namespace yaml {

// Turns a scalar's text and explicit tag into a ScalarValue, or into an error message when the two
// conflict. interpretTaggedScalar first splits off tags without the standard prefix, then passes
// int, float, bool, null and timestamp through resolveScalar and agrees. The views it hands out
// can point into the caller's TagStorage, so the next call with the same storage overwrites what
// they show.
std::string_view readingTag(Reading reading) {
  switch (reading) {
    case Reading::Null: return "!!null";
    case Reading::Bool: return "!!bool";
    case Reading::Int:
    case Reading::Uint: return "!!int";
    case Reading::Float: return "!!float";
    case Reading::Timestamp: return "!!timestamp";
    case Reading::Str: break;
  }
  return "!!str";
}

namespace {

// Whether a reading satisfies a standard tag; an integer tagged float becomes a float.
bool agrees(std::string_view tagName, Resolved& resolved) {
  Reading reading = resolved.reading;
  if (tagName == "int") return reading == Reading::Int || reading == Reading::Uint;
  if (tagName == "float") {
    // "!!float 3" arrives as Int 3 and leaves as Float 3.0; integers beyond 2^53 may be rounded.
    if (reading == Reading::Int) resolved.real = static_cast<double>(resolved.integer);
    if (reading == Reading::Uint) resolved.real = static_cast<double>(resolved.unsignedInteger);
    if (reading == Reading::Int || reading == Reading::Uint) resolved.reading = Reading::Float;
    return resolved.reading == Reading::Float;
  }
  if (tagName == "bool") return reading == Reading::Bool;
  if (tagName == "null") return reading == Reading::Null;
  // Only "timestamp" gets here, since isResolvingTag admits no other name.
  return reading == Reading::Timestamp;
}

bool isResolvingTag(std::string_view name) {
  return name == "int" || name == "float" || name == "bool" || name == "null" ||
         name == "timestamp";
}

}  // namespace

std::string shortTag(std::string_view tag) {
  if (tag.starts_with(standardTagPrefix))
    return "!!" + std::string(tag.substr(standardTagPrefix.size()));
  return std::string(tag);
}

std::optional<std::string> interpretTaggedScalar(std::string_view text, const Tag& tag,
                                                 ScalarValue& out, TagStorage& storage) {
  out = {};
  out.text = text;
  storage.tag = tag.text();
  const std::string_view full = storage.tag;
  if (!full.starts_with(standardTagPrefix)) {
    out.tag = full;
    return std::nullopt;
  }
  // An owned copy, because `full` views storage.tag, which the next line overwrites.
  const std::string name(full.substr(standardTagPrefix.size()));
  storage.tag = shortTag(full);
  out.tag = storage.tag;
  if (isResolvingTag(name)) {
    // Without dates, "!!int 2001-01-01" resolves to Str and fails as "cannot decode !!str
    // `2001-01-01` as a !!int".
    out.resolved = resolveScalar(out.text, name == "timestamp");
    Resolved given = out.resolved;
    if (!agrees(name, out.resolved))
      return "cannot decode " + std::string(readingTag(given.reading)) + " `" +
             std::string(out.text) + "` as a " + storage.tag;
  } else if (name == "binary") {
    auto decoded = decodeBase64(out.text);
    if (!decoded) return "!!binary value contains invalid base64 data";
    storage.binary = std::move(*decoded);
    // Set after the move, so the view covers the bytes' final home; `resolved` keeps its default.
    out.text = storage.binary;
  }
  return std::nullopt;
}

}  // namespace yaml
