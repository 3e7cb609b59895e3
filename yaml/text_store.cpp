// Texts kept in blocks that are never moved: the ones that need a block of their own.
#include "yaml/text_store.h"

namespace yaml {

std::string_view TextStore::keepApart(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > blockSize / 4) {
    // A long text gets a block of its own, so the current block's room stays usable.
    auto& block = large_.emplace_back(std::unique_ptr<char[]>(new char[text.size()]));
    std::memcpy(block.get(), text.data(), text.size());
    return {block.get(), text.size()};
  }
  // The current block is full, or there is none yet (or none left in a store
  // moved from, whatever room it counted).
  blocks_.push_back(std::unique_ptr<char[]>(new char[blockSize]));
  used_ = 0;
  return append(text);
}

}  // namespace yaml
