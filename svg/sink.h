// A destination for bytes: the writer's only view of its output stream.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace svg {

// A sink may lend room that writes are copied into in line, so that the many
// small writes of a document cost a copy each instead of a call; whatever the
// room does not take goes to take().
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Hands over all of `bytes`; false when they could not be written.
  bool write(std::string_view bytes) {
    if (!bytes.empty() && bytes.size() <= static_cast<std::size_t>(roomEnd_ - room_)) {
      std::memcpy(room_, bytes.data(), bytes.size());
      room_ += bytes.size();
      return true;
    }
    return take(bytes);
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
  char* room_ = nullptr;
  char* roomEnd_ = nullptr;
};

}  // namespace svg
