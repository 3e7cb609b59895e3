// Tests of the text arena: texts of every length copied whole, kept across growth, cut back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yaml/arena.h"

namespace yaml {
namespace {

std::string_view at(const Arena& arena, std::uint32_t offset, std::size_t size) {
  return {arena.data() + offset, size};
}

TEST(Arena, KeepsEveryTextAcrossGrowth) {
  Arena arena;
  arena.reserve(4);  // far too small: every few appends move the texts
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::uint32_t> offsets;
  for (std::size_t n = 0; n <= 40; ++n)
    offsets.push_back(arena.append(std::string_view(source).substr(n % 5, n), n % 2 == 1));
  for (std::size_t n = 0; n <= 40; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(at(arena, offsets[n], n), std::string_view(source).substr(n % 5, n));
    if (n % 2 == 1) {
      EXPECT_EQ(arena.data()[offsets[n] + n], '\0');
    }
  }
}

TEST(Arena, MovedFromArenaIsEmptyAndUsable) {
  Arena source;
  source.append("text", false);
  Arena target = std::move(source);
  EXPECT_EQ(source.size(), 0u);  // using it after the move is the point
  EXPECT_EQ(source.append("again", false), 0u);
  EXPECT_EQ(at(source, 0, 5), "again");
  EXPECT_EQ(at(target, 0, 4), "text");
}

TEST(Arena, TruncatedRoomIsReused) {
  Arena arena;
  arena.reserve(64);
  arena.append("kept", false);
  const std::uint32_t dropped = arena.append("dropped", true);
  arena.truncate(dropped);
  EXPECT_EQ(arena.append("next", false), dropped);
  EXPECT_EQ(at(arena, 0, 8), "keptnext");
}

}  // namespace
}  // namespace yaml
