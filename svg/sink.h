// A destination for bytes: the writer's only view of its output stream.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace svg {

// Copies `bytes` to `to` and returns the end of the copy. Up to 64 bytes, the
// size of nearly every piece of a document, the copy is two moves in line (of
// the first and the last bytes, overlapping in the middle), cheaper than a call
// of memcpy; longer copies go to memcpy.
[[gnu::always_inline]] inline char* copyBytes(char* to, std::string_view bytes) {
  const char* from = bytes.data();
  const std::size_t n = bytes.size();
  if (n <= 16) {
    if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  } else if (n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n <= 64) {
    std::memcpy(to, from, 32);
    std::memcpy(to + n - 32, from + n - 32, 32);
  } else {
    std::memcpy(to, from, n);
  }
  return to + n;
}

// A sink may lend room that writes are copied into in line, so that the many
// small writes of a document cost a copy each instead of a call; whatever the
// room does not take goes to take().
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Hands over all of `bytes`; false when they could not be written.
  [[gnu::always_inline]] bool write(std::string_view bytes) {
    if (!bytes.empty() && bytes.size() <= roomLeft()) {
      room_ = copyBytes(room_, bytes);
      return true;
    }
    return take(bytes);
  }
  // Hands over, as one write, the bytes that `compose(out)` puts at `out` and
  // returns the end of: at least one, at most `most`. They are composed in the
  // room where it has `most` bytes left, else apart and then taken.
  template <class Compose>
  [[gnu::always_inline]] bool write(std::size_t most, Compose compose) {
    return writeInRoom(most, compose) || takeComposed(most, compose);
  }
  // As write(most, compose) where the room has `most` bytes left; else
  // nothing is written and the result is false.
  template <class Compose>
  [[gnu::always_inline]] bool writeInRoom(std::size_t most, Compose compose) {
    if (most > roomLeft()) return false;
    room_ = compose(room_);
    return true;
  }

 protected:
  // A write that the room does not hold: all of it, even when empty. A sink
  // that lends no room sees every write here, one call each.
  virtual bool take(std::string_view bytes) = 0;
  // Lends [begin, end) as the room; an empty range lends none.
  void lendRoom(char* begin, char* end) {
    room_ = begin;
    roomEnd_ = end;
  }
  // Where the next write into the room goes.
  char* room() const { return room_; }

 private:
  std::size_t roomLeft() const { return static_cast<std::size_t>(roomEnd_ - room_); }

  // Out of line: a sink that lends room is short of it once per buffer it fills.
  template <class Compose>
  [[gnu::noinline]] bool takeComposed(std::size_t most, Compose compose) {
    constexpr std::size_t onStack = 256;  // more than any element the program writes
    char stack[onStack];
    std::unique_ptr<char[]> heap;
    if (most > onStack) heap.reset(new char[most]);
    char* const begin = heap ? heap.get() : stack;
    return take({begin, static_cast<std::size_t>(compose(begin) - begin)});
  }

  char* room_ = nullptr;
  char* roomEnd_ = nullptr;
};

}  // namespace svg
