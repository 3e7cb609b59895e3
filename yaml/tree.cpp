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

bool Tree::dropFrom(std::uint32_t from) {
  if (from < keptBelow_) return false;
  // Texts are stored in node order, so the first one a dropped node stored
  // marks where the arena can be cut back; reusing that room keeps it in cache.
  std::size_t cut = arena_.size();
  for (std::uint32_t i = from; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (n.leaf()) {
      cut = n.kind == NodeKind::Scalar ? n.a : n.b;
      break;
    }
  }
  while (!tags_.empty() && tags_.back().first >= from) {
    cut = std::min<std::size_t>(cut, tags_.back().second);
    tags_.pop_back();
  }
  nodes_.resize(from);
  arena_.truncate(cut);
  return true;
}

}  // namespace yaml
