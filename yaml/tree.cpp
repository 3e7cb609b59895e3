// Building the node tree: the input its texts view, nodes added in document order, anchors.
#include "yaml/tree.h"

#include "yaml/limits.h"

namespace yaml {

std::optional<std::string> Tree::load(std::string_view content) {
  // Offsets, lengths and node indices are 32 bits wide.
  if (content.size() > maxContentSize) return std::string(inputTooLarge);
  input_ = decodeInput(content);
  if (input_.text.size() > maxContentSize) return std::string(inputTooLarge);
  return std::nullopt;
}

std::uint32_t Tree::add(const Node& node, std::string_view anchor, const Tag* tag) {
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  Node& added = nodes_.emplace_back(node);
  if (tag) {
    tags_.push_back(*tag);
    added.tag = static_cast<std::uint32_t>(tags_.size());
  }
  if (!anchor.empty()) anchors_[anchor] = index;
  return index;
}

bool Tree::anchored(std::string_view name, std::uint32_t& index) const {
  const auto found = anchors_.find(name);
  if (found == anchors_.end()) return false;
  index = found->second;
  return true;
}

std::string Tree::unknownAnchor(std::string_view name) {
  return "yaml: unknown anchor '" + std::string(name) + "' referenced";
}

}  // namespace yaml
