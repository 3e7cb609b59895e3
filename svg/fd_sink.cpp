// The buffered descriptor sink: one large buffer written out whole, the first error kept.
#include "svg/fd_sink.h"

#include <cstring>

namespace svg {

FdSink::FdSink(int fd, std::size_t capacity)
    : out_(tolvane::Descriptor::borrow(fd)),
      capacity_(capacity),
      buffer_(std::unique_ptr<char[]>(new char[capacity])) {
  lendRoom(buffer_.get(), buffer_.get() + capacity_);
}

bool FdSink::take(std::string_view bytes) {
  if (error_ != 0) return false;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > capacity_ - used()) {
    if (used() == 0) return writeOut({data, size});  // does not fit: straight through
    const std::size_t room = capacity_ - used();  // top the buffer up, write it out
    std::memcpy(buffer_.get() + used(), data, room);
    lendRoom(buffer_.get() + capacity_, buffer_.get() + capacity_);
    data += room;
    size -= room;
    if (!flush()) return false;
  }
  if (size != 0) std::memcpy(buffer_.get() + used(), data, size);
  lendRoom(buffer_.get() + used() + size, buffer_.get() + capacity_);
  return true;
}

bool FdSink::flush() {
  if (error_ != 0) return false;
  const std::size_t size = used();
  lendRoom(buffer_.get(), buffer_.get() + capacity_);
  return size == 0 || writeOut({buffer_.get(), size});
}

bool FdSink::writeOut(std::string_view bytes) {
  error_ = out_.writeAll(bytes);
  // Past a failure nothing more may be taken in line either.
  if (error_ != 0) lendRoom(nullptr, nullptr);
  return error_ == 0;
}

}  // namespace svg
