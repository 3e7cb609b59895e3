// Look-ups over the node tree.
#include "yaml/tree.h"

#include <algorithm>

namespace yaml {

std::string_view Tree::tag(std::uint32_t index) const {
  if (!nodes_[index].tagged) return {};
  auto it = std::lower_bound(tags_.begin(), tags_.end(), index,
                             [](const auto& entry, std::uint32_t i) { return entry.first < i; });
  return arena_.data() + it->second;
}

std::uint32_t Tree::skip(std::uint32_t index) const {
  switch (nodes_[index].kind) {
    case NodeKind::Document:
    case NodeKind::Mapping:
    case NodeKind::Sequence:
      return nodes_[index].a;
    case NodeKind::Scalar:
    case NodeKind::Alias:
      break;
  }
  return index + 1;
}

bool Tree::dropFrom(std::uint32_t from) {
  if (from < keptBelow_) return false;
  nodes_.resize(from);
  while (!tags_.empty() && tags_.back().first >= from) tags_.pop_back();
  return true;
}

}  // namespace yaml
