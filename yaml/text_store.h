// Texts kept where they never move: those the reader rewrote (folded, escaped), decoded ones, the content they view.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "io/bytes.h"

namespace yaml {

class TextStore {
 public:
  // A copy of `text` that stays put as long as the store lives. A short text
  // that fits the current block, the common case, is copied in line.
  std::string_view keep(std::string_view text) {
    if (text.empty() || text.size() > blockSize / 4 || text.size() > blockSize - used_ || blocks_.empty())
      return keepApart(text);
    return append(text);
  }
  // Takes over the content that texts decoded as views into it point into.
  void adopt(tolvane::Bytes content) { content_ = std::move(content); }

 private:
  // An empty text, a long one, or one the current block has no room for.
  std::string_view keepApart(std::string_view text);
  // Into the current block, which has room for it.
  std::string_view append(std::string_view text) {
    char* out = blocks_.back().get() + used_;
    std::memcpy(out, text.data(), text.size());
    used_ += text.size();
    return {out, text.size()};
  }
  static constexpr std::size_t blockSize = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> large_;  // one text each
  std::size_t used_ = blockSize;  // in the last block
  tolvane::Bytes content_;
};

}  // namespace yaml
