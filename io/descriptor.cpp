// A file descriptor read or written whole; interruptions and short transfers are handled here only.
#include "io/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "io/retry.h"

namespace tolvane {
namespace {

// The first room for content whose size the system does not report.
constexpr std::size_t unknownSizeStart = 4096;

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

Descriptor::~Descriptor() { close(); }

void Descriptor::close() {
  // Nothing was written through a descriptor opened for reading, so close has nothing to report.
  if (owned_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  owned_ = false;
}

int Descriptor::openForReading(const std::string& path) {
  close();
  const int fd = retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return errno;
  fd_ = fd;
  owned_ = true;
  return 0;
}

Descriptor::Stamp Descriptor::stamp() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return {};
  Stamp stamp{.changeSeconds = info.st_ctim.tv_sec, .changeNanoseconds = info.st_ctim.tv_nsec};
  if (S_ISREG(info.st_mode) && info.st_size > 0) stamp.size = static_cast<std::uint64_t>(info.st_size);
  return stamp;
}

int Descriptor::readAll(Bytes& out, std::size_t limit, const Stamp& before) const {
  out = Bytes();
  const std::size_t most = limit + 1;
  // Room to see the end of a file that reports its size at once.
  const std::uint64_t room = before.size > 0 ? before.size + 1 : unknownSizeStart;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(room, most)));
  for (;;) {
    if (out.roomSize() == 0) {
      if (out.size() == most) break;
      out.reserve(out.capacity() < most - out.capacity() ? out.capacity() * 2 : most);
    }
    const ssize_t got = retryInterrupted([&] { return ::read(fd_, out.room(), out.roomSize()); });
    if (got < 0) return errno;
    if (got == 0) break;
    out.commit(static_cast<std::size_t>(got));
  }
  // A file that reports a size gives that much, or stops at the limit.
  const bool whole = out.size() == std::min<std::uint64_t>(before.size, most);
  if (before.size > 0 && !whole && stamp() != before) return changedWhileRead;
  return 0;
}

int Descriptor::writeAll(std::string_view bytes) const { return writeGathered({&bytes, 1}); }

int Descriptor::writeGathered(std::span<const std::string_view> pieces) const {
  std::size_t done = 0;  // bytes of pieces.front() already written
  for (;;) {
    while (!pieces.empty() && pieces.front().size() == done) {
      pieces = pieces.subspan(1);
      done = 0;
    }
    if (pieces.empty()) return 0;

    iovec batch[IOV_MAX];
    const std::size_t count = std::min<std::size_t>(pieces.size(), IOV_MAX);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view piece = i == 0 ? pieces[0].substr(done) : pieces[i];
      batch[i] = {const_cast<char*>(piece.data()), piece.size()};
    }
    // A lone piece goes out by write(2), so that a plain text costs the plainest call.
    const ssize_t written = retryInterrupted([&] {
      return count == 1 ? ::write(fd_, batch[0].iov_base, batch[0].iov_len)
                        : ::writev(fd_, batch, static_cast<int>(count));
    });
    if (written < 0) return errno;
    // The first piece is not empty, so taking nothing is a failure, and one that sets no errno.
    if (written == 0) return EIO;

    for (auto left = static_cast<std::size_t>(written); left != 0;) {
      const std::size_t rest = pieces.front().size() - done;
      if (left < rest) {
        done += left;
        break;
      }
      left -= rest;
      pieces = pieces.subspan(1);
      done = 0;
    }
  }
}

}  // namespace tolvane
