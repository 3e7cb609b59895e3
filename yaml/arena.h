// The texts of a node tree, one after another in one buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace yaml {

class Arena {
 public:
  Arena() = default;
  // A moved-from arena is empty, not one whose sizes outlive its buffer.
  Arena(Arena&& other) noexcept
      : data_(std::move(other.data_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Arena& operator=(Arena&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  // The bytes themselves, for fixes of the same length.
  std::span<char> bytes() { return {data_.get(), size_}; }

  // Room for `capacity` bytes in all, so that appends up to it never move the texts.
  void reserve(std::size_t capacity);
  // Forgets every byte from `size` on.
  void truncate(std::size_t size) { size_ = size; }

  // Appends `text`, and a NUL after it when `terminate`; returns where it starts.
  std::uint32_t append(std::string_view text, bool terminate) {
    const std::size_t need = text.size() + (terminate ? 1 : 0);
    if (capacity_ - size_ < need) reserve(std::max(size_ + need, 2 * capacity_));
    char* out = data_.get() + size_;
    copy(out, text.data(), text.size());
    if (terminate) out[text.size()] = '\0';
    const auto offset = static_cast<std::uint32_t>(size_);
    size_ += need;
    return offset;
  }

 private:
  // Nearly every text is a few bytes: copied in fixed-size pieces in line,
  // where memcpy would be a call that costs more than the bytes.
  static void copy(char* out, const char* in, std::size_t n) {
    if (n >= 16) {
      std::memcpy(out, in, n);
      return;
    }
    if (n & 8) {
      std::memcpy(out, in, 8);
      out += 8;
      in += 8;
    }
    if (n & 4) {
      std::memcpy(out, in, 4);
      out += 4;
      in += 4;
    }
    if (n & 2) {
      std::memcpy(out, in, 2);
      out += 2;
      in += 2;
    }
    if (n & 1) *out = *in;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace yaml
