// A scalar node's reading once its tag is applied: the resolved value, its text, its tag for messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/resolve.h"
#include "yaml/tree.h"

namespace yaml {

inline constexpr std::string_view standardTagPrefix = "tag:yaml.org,2002:";
inline constexpr std::string_view mergeTag = "tag:yaml.org,2002:merge";

// "!!int" for the standard tags, the tag unchanged otherwise.
std::string shortTag(std::string_view tag);

struct ScalarValue {
  Resolved resolved;
  std::string_view text;  // the node's text, or the decoded bytes of !!binary
  std::string_view tag;   // the tag value errors name
  std::string binary;     // storage of decoded !!binary data
  std::string tagStorage;
};

// Reads the scalar at `index`. Returns the stop message (without "yaml: ")
// when its tag disagrees with its text or its base64 data is invalid.
std::optional<std::string> interpretScalar(const Tree& tree, std::uint32_t index,
                                           ScalarValue& out);

}  // namespace yaml
