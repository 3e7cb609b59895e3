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

// The standard tags that resolve their text, and the reading each asks for.
struct ResolvingTag {
  std::string_view name;
  Reading reading;
};
constexpr ResolvingTag resolvingTags[] = {
    {"int", Reading::Int},   {"float", Reading::Float},         {"bool", Reading::Bool},
    {"null", Reading::Null}, {"timestamp", Reading::Timestamp},
};

// Whether a reading satisfies a tag that asks for `wanted`: a Uint is an int
// too, and an integer tagged float becomes a float. A reading refused is left as it was.
bool agrees(Reading wanted, Resolved& resolved) {
  const bool integer = resolved.reading == Reading::Int || resolved.reading == Reading::Uint;
  if (wanted == Reading::Int) return integer;
  if (wanted == Reading::Float && integer) {
    resolved.real = resolved.reading == Reading::Int ? static_cast<double>(resolved.integer)
                                                     : static_cast<double>(resolved.unsignedInteger);
    resolved.reading = Reading::Float;
  }
  return resolved.reading == wanted;
}

}  // namespace

std::optional<std::string> interpretTaggedScalar(std::string_view text, const Tag& tag,
                                                 ScalarValue& out, TagStorage& storage) {
  out = {};
  out.text = text;
  storage.tag = tag.text();
  const bool standard = storage.tag.starts_with(standardTagPrefix);
  if (standard) storage.tag.replace(0, standardTagPrefix.size(), "!!");
  out.tag = storage.tag;
  if (!standard) return std::nullopt;
  const std::string_view name = out.tag.substr(2);
  for (const ResolvingTag& resolving : resolvingTags) {
    if (name != resolving.name) continue;
    out.resolved = resolveScalar(text, resolving.reading == Reading::Timestamp);
    if (agrees(resolving.reading, out.resolved)) return std::nullopt;
    return "cannot decode " + std::string(readingTag(out.resolved.reading)) + " `" + std::string(text) +
           "` as a " + storage.tag;
  }
  if (name == "binary") {
    auto decoded = decodeBase64(text);
    if (!decoded) return "!!binary value contains invalid base64 data";
    storage.binary = std::move(*decoded);
    out.text = storage.binary;
  }
  return std::nullopt;
}

}  // namespace yaml
