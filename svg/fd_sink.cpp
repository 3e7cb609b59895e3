// The buffered descriptor sink: one large buffer written out whole, the first error kept.
#include "svg/fd_sink.h"

#include <cstring>

namespace svg {

FdSink::FdSink(int fd, std::size_t capacity)
    : out_(tolvane::Descriptor::borrow(fd)),
      capacity_(capacity),
      buffer_(std::unique_ptr<char[]>(new char[capacity])) {}

bool FdSink::write(std::string_view bytes) {
  if (error_ != 0) return false;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > capacity_ - used_) {
    if (used_ == 0) return writeOut({data, size});  // does not fit: straight through
    const std::size_t room = capacity_ - used_;  // top the buffer up, write it out
    std::memcpy(buffer_.get() + used_, data, room);
    used_ = capacity_;
    data += room;
    size -= room;
    if (!flush()) return false;
  }
  if (size != 0) std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
  return true;
}

bool FdSink::flush() {
  if (error_ != 0) return false;
  const std::size_t size = used_;
  used_ = 0;
  return size == 0 || writeOut({buffer_.get(), size});
}

bool FdSink::writeOut(std::string_view bytes) {
  error_ = out_.writeAll(bytes);
  return error_ == 0;
}

}  // namespace svg
