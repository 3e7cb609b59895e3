// Dropping decoded nodes from the end of the tree.
#include "yaml/tree.h"

namespace yaml {

bool Tree::dropFrom(std::uint32_t from) {
  if (from < keptBelow_) return false;
  // Tags are kept in node order: the first dropped node with one marks the cut.
  for (std::size_t i = from; i < nodes_.size(); ++i) {
    if (nodes_[i].tagged()) {
      tags_.resize(nodes_[i].tag - 1);
      break;
    }
  }
  nodes_.resize(from);
  return true;
}

}  // namespace yaml
