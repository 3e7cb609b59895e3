// Decoding of !!binary data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yaml {

// Standard base64 (A-Z a-z 0-9 + /) with required "=" padding; line feeds and
// carriage returns are skipped anywhere. Empty optional for any other
// character, a length that is not a multiple of 4, or misplaced padding.
// Unused bits of the last group need not be zero.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace yaml
