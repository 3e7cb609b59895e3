// Byte-order marks inside the content: libyaml skips one that starts a line, our reader keeps it as a character.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace yaml {

// A copy of UTF-8 `content` whose byte-order marks past its start are
// spelled as U+E000, a character of the same length that libyaml treats like
// any other; nullopt when there are none, or when the stand-in could be
// confused with a real U+E000 (present, or possibly written as an escape).
std::optional<std::string> hideInnerByteOrderMarks(std::string_view content);

// Turns every stand-in in `text` back into a byte-order mark.
void restoreByteOrderMarks(std::span<char> text);

}  // namespace yaml
