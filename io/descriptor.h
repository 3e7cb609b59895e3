// A file descriptor read or written whole; interruptions and short transfers are handled here only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "io/bytes.h"

namespace tolvane {

// Each operation returns 0, or the error number of the call that failed: the
// code travels with the failure, since errno need not say anything (a write
// that takes nothing sets none). A write into a pipe whose reader is gone
// raises SIGPIPE, whose default action ends the process; nothing here changes that.
class Descriptor {
 public:
  // Holds no descriptor until openForReading succeeds.
  Descriptor() = default;
  // One that stays open after this object is gone, such as standard output.
  static Descriptor borrow(int fd) { return Descriptor(fd, false); }

  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // Closes an opened descriptor; a borrowed one is left open.
  ~Descriptor();

  // Opens `path` read-only (closed on exec), replacing what this object held.
  [[nodiscard]] int openForReading(const std::string& path);

  // What fstat reports of the open file, taken before a read so as to tell
  // afterwards whether the file changed during it.
  struct Stamp {
    // A regular file's size; 0 for a file that reports none (pipes,
    // character devices, /proc files), whose content is not checked.
    std::uint64_t size = 0;
    // When the file last changed.
    std::time_t changeSeconds = 0;
    long changeNanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };
  // An error fstat meets gives the stamp of a file that reports no size.
  Stamp stamp() const;

  // readAll's failure, in place of an error number, when a regular file gave
  // more or fewer bytes than its size and fstat reports a new size or change
  // time after the read: the content is no one version of the file. A size
  // that does not describe the content (sysfs files report 4096 for any)
  // stays the same and passes.
  static constexpr int changedWhileRead = -1;

  // Reads to the end into `out`, whatever size fstat reports, but stops as
  // soon as `out` holds more than `limit` bytes: then it holds exactly
  // limit + 1, so an endless input ends and the caller can tell that it
  // passed the limit. `limit` is below SIZE_MAX. Throws std::bad_alloc when
  // memory for the content runs out.
  [[nodiscard]] int readAll(Bytes& out, std::size_t limit) const { return readAll(out, limit, stamp()); }
  // The same, against a stamp taken earlier.
  [[nodiscard]] int readAll(Bytes& out, std::size_t limit, const Stamp& before) const;

  // Writes every byte of `bytes`.
  [[nodiscard]] int writeAll(std::string_view bytes) const;
  // Writes the pieces one after the other, as few gathered writes as the
  // system allows: one for pieces that fit a single writev(2) call.
  [[nodiscard]] int writeGathered(std::span<const std::string_view> pieces) const;

 private:
  Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
  void close();

  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace tolvane
