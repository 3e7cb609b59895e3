// Texts the reader had to rewrite (folded, escaped), kept where they never move.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace yaml {

class TextStore {
 public:
  // A copy of `text` that stays put as long as the store lives.
  std::string_view keep(std::string_view text);

 private:
  static constexpr std::size_t blockSize = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> large_;  // one text each
  std::size_t used_ = blockSize;  // in the last block
};

}  // namespace yaml
