// An owned, growing block of bytes that is never zero-filled: a read writes each byte once.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolvane {

class Bytes {
 public:
  Bytes() = default;
  Bytes(Bytes&& other) noexcept;
  Bytes& operator=(Bytes&& other) noexcept;
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes();

  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

  // Makes room for `capacity` bytes in all, keeping the content; throws
  // std::bad_alloc when there is no memory for it. Large blocks grow in place
  // where the system can remap them, so old and new need not coexist.
  void reserve(std::size_t capacity);
  // The room past the content, and its taking into the content once filled.
  char* room() { return data_ + size_; }
  std::size_t roomSize() const { return capacity_ - size_; }
  void commit(std::size_t count) { size_ += count; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tolvane
