// A scalar node's reading once its tag is applied: the resolved value, its text, its tag for messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "yaml/resolve.h"
#include "yaml/tree.h"

namespace yaml {

inline constexpr std::string_view standardTagPrefix = "tag:yaml.org,2002:";
inline constexpr std::string_view mergeTag = "tag:yaml.org,2002:merge";

// "!!int" and so on: the tag that names a reading in messages.
std::string_view readingTag(Reading reading);

struct ScalarValue {
  Resolved resolved;
  std::string_view text;  // the node's text, or the decoded bytes of !!binary
  std::string_view tag;   // an explicit tag as value errors name it; empty when untagged

  // The tag value errors name: the explicit one, or the reading's. Only an
  // error needs it, so it is not worked out for every scalar.
  std::string_view messageTag() const { return tag.empty() ? readingTag(resolved.reading) : tag; }
};

// What the reading of a tagged scalar may point into: kept by the caller and
// reused, so that untagged scalars, nearly all, never make one.
struct TagStorage {
  std::string binary;  // decoded !!binary data
  std::string tag;     // the explicit tag, a standard one in its short form ("!!int")
};

// Reads a scalar of `text` with the explicit tag `tag` into `out`, whose
// views may point into `storage`. Returns the stop message (without "yaml: ")
// when its tag disagrees with its text or its base64 data is invalid.
std::optional<std::string> interpretTaggedScalar(std::string_view text, const Tag& tag,
                                                 ScalarValue& out, TagStorage& storage);

}  // namespace yaml
