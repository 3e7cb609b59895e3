// A buffered sink over a file descriptor, so a large document costs few system calls.
#pragma once

#include <cstddef>
#include <memory>

#include "io/descriptor.h"
#include "svg/sink.h"

namespace svg {

// Collects the bytes in one buffer of `capacity` bytes and writes it out with
// write(2) when it is full; a write that finds the buffer empty and does not fit
// goes straight to the descriptor. Short writes and EINTR are retried. After the
// first failed write(2) the sink keeps its error number in error() and refuses
// every later write and flush, so nothing past a gap reaches the descriptor.
//
// The destructor neither flushes nor closes: the owner calls flush() and looks
// at its result; bytes still buffered at destruction are dropped. A write into
// a pipe whose reader is gone raises SIGPIPE, whose default action ends the
// process; the sink does nothing about it.
class FdSink final : public ByteSink {
 public:
  static constexpr std::size_t defaultCapacity = 1 << 17;

  explicit FdSink(int fd, std::size_t capacity = defaultCapacity);
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;

  // Writes out whatever is buffered; false if this or any earlier write failed.
  bool flush();
  // The error number of the first failed write, 0 while none failed.
  int error() const { return error_; }

 private:
  // A write the buffer's room does not hold: the buffer is topped up and
  // written out as often as it fills. After the first failed write every
  // later one is refused, so nothing past a gap is written.
  bool take(std::string_view bytes) override;
  // Hands all of `bytes` to the descriptor; records the error and returns false on failure.
  bool writeOut(std::string_view bytes);
  // Bytes in the buffer: the room lent starts past them.
  std::size_t used() const {
    return room() == nullptr ? 0 : static_cast<std::size_t>(room() - buffer_.get());
  }

  tolvane::Descriptor out_;
  std::size_t capacity_;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace svg
