// Swapping inner byte-order marks for a stand-in of the same length, and back.
#include "yaml/byte_order_marks.h"

#include <algorithm>

#include "yaml/escapes.h"

namespace yaml {
namespace {

constexpr std::string_view mark = "\xEF\xBB\xBF";
constexpr std::string_view standIn = "\xEE\x80\x80";  // U+E000

// In place: `from` and `to` have the same length.
void replaceAll(std::span<char> text, std::string_view from, std::string_view to) {
  const std::string_view view(text.data(), text.size());
  for (std::size_t at = view.find(from); at != std::string_view::npos; at = view.find(from, at + 3))
    std::copy(to.begin(), to.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::optional<std::string> hideInnerByteOrderMarks(std::string_view content) {
  if (content.find(mark, 1) == std::string_view::npos) return std::nullopt;
  if (isUtf16(content)) return std::nullopt;
  if (content.find(standIn) != std::string_view::npos) return std::nullopt;
  if (content.find("\\u") != std::string_view::npos || content.find("\\U") != std::string_view::npos)
    return std::nullopt;
  // A mark right at the start of the text is skipped by both, as is a second one right after it.
  std::size_t first = content.starts_with(mark) ? mark.size() : 0;
  if (content.substr(first).starts_with(mark)) first += mark.size();
  std::string hidden(content);
  std::string rest = hidden.substr(first);
  replaceAll(rest, mark, standIn);
  hidden.replace(first, std::string::npos, rest);
  return hidden;
}

void restoreByteOrderMarks(std::span<char> text) { replaceAll(text, standIn, mark); }

}  // namespace yaml
