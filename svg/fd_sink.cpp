// The buffered descriptor sink: one large buffer, short writes and EINTR retried, the first error kept.
#include "svg/fd_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace svg {

FdSink::FdSink(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity), buffer_(std::make_unique_for_overwrite<char[]>(capacity)) {}

bool FdSink::write(std::string_view bytes) {
  if (error_ != 0) return false;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > capacity_ - used_) {
    if (used_ == 0) return writeOut(data, size);  // does not fit: straight through
    const std::size_t room = capacity_ - used_;   // top the buffer up, write it out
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
  return size == 0 || writeOut(buffer_.get(), size);
}

bool FdSink::writeOut(const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = n < 0 ? errno : EIO;  // write(2) of a non-empty buffer returned 0
      return false;
    }
  }
  return true;
}

}  // namespace svg
