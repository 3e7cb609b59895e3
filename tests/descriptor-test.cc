// Tests of the descriptor unit: whole reads up to a limit, whole and gathered writes, ownership.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/bytes.h"
#include "io/descriptor.h"
#include "tests/process-support.h"

namespace tolvane {
namespace {

// A file in the temporary folder, removed again.
class TempFile {
 public:
  explicit TempFile(std::string_view content) {
    path_ = ::testing::TempDir() + "descriptor-test-XXXXXX";
    const int fd = mkstemp(path_.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(DescriptorRead, StopsOneBytePastTheLimit) {
  struct Case {
    std::size_t size;
    std::size_t limit;
  };
  // Around the first room for content of unknown size and the room a known size gives.
  const Case cases[] = {
      {0, 0},       {1, 0},       {1, 1},       {4095, 4096}, {4096, 4096}, {4097, 4096},
      {10000, 100}, {10000, 9999}, {10000, 10000}, {10000, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    const std::string content = process::pattern(c.size);
    const TempFile file(content);
    Descriptor in;
    ASSERT_EQ(in.openForReading(file.path()), 0);
    Bytes bytes;
    ASSERT_EQ(in.readAll(bytes, c.limit), 0);
    EXPECT_EQ(bytes.view(), content.substr(0, c.limit + 1));
    EXPECT_LE(bytes.capacity(), c.limit + 1);
  }
}

// A pipe reports no size and hands over its content in pieces: the room grows, up to the limit.
TEST(DescriptorRead, PipeIsReadUpToTheLimit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string content = process::pattern(300000);
  std::thread writer([&] {
    for (std::size_t done = 0; done < content.size(); done += 1000) {
      if (write(fds[1], content.data() + done, 1000) != 1000) break;
    }
    close(fds[1]);
  });
  Bytes bytes;
  EXPECT_EQ(Descriptor::borrow(fds[0]).readAll(bytes, 100000), 0);
  EXPECT_EQ(bytes.view(), content.substr(0, 100001));
  // The rest lets the writer finish.
  char drain[4096];
  while (read(fds[0], drain, sizeof drain) > 0) {
  }
  writer.join();
  close(fds[0]);
}

// A regular file cut or extended after its size was taken, as another
// process might while it is read: the content is no one version of it.
TEST(DescriptorRead, FileThatChangesAfterItsSizeIsRefused) {
  struct Case {
    std::size_t size;
    std::size_t changedTo;
    std::size_t limit;
    int result;
  };
  constexpr int changed = Descriptor::changedWhileRead;
  const Case cases[] = {
      {10000, 6000, 1 << 20, changed},
      {10000, 0, 1 << 20, changed},
      {10000, 15000, 1 << 20, changed},
      // Growing past the limit, or shrinking below it, is a change too.
      {10000, 20000, 12000, changed},
      {10000, 50, 100, changed},
      // Above the limit before and after: the read stops at the limit either way.
      {10000, 5000, 100, 0},
      {10000, 20000, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, then " + std::to_string(c.changedTo) + ", limit " +
                 std::to_string(c.limit));
    const std::string content = process::pattern(std::max(c.size, c.changedTo));
    const TempFile file(content.substr(0, c.size));
    Descriptor in;
    ASSERT_EQ(in.openForReading(file.path()), 0);
    const Descriptor::Stamp before = in.stamp();
    ASSERT_EQ(before.size, c.size);
    if (c.changedTo < c.size) {
      ASSERT_EQ(truncate(file.path().c_str(), static_cast<off_t>(c.changedTo)), 0);
    } else {
      const int append = open(file.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(append, 0);
      const std::size_t more = c.changedTo - c.size;
      EXPECT_EQ(write(append, content.data() + c.size, more), static_cast<ssize_t>(more));
      close(append);
    }
    Bytes bytes;
    EXPECT_EQ(in.readAll(bytes, c.limit, before), c.result);
    if (c.result == 0) {
      EXPECT_EQ(bytes.view(), content.substr(0, c.limit + 1));
    }
  }
}

// Files whose size says nothing of their content, and which do not change
// while they are read, give what they hold: /proc files report none, sysfs
// files 4096 whatever they hold.
TEST(DescriptorRead, SizesThatAreNotTheContentPass) {
  struct Case {
    const char* path;
    std::string_view starts;
  };
  const Case cases[] = {{"/proc/self/status", "Name:"}, {"/sys/devices/system/cpu/online", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (!std::filesystem::exists(c.path)) continue;  // a system without sysfs
    Descriptor in;
    ASSERT_EQ(in.openForReading(c.path), 0);
    Bytes bytes;
    ASSERT_EQ(in.readAll(bytes, 1 << 20), 0);
    EXPECT_TRUE(bytes.view().starts_with(c.starts)) << bytes.view();
    EXPECT_LT(bytes.size(), 4096u);
  }
}

TEST(DescriptorRead, FailuresGiveTheirErrorNumber) {
  Descriptor missing;
  EXPECT_EQ(missing.openForReading("/nonexistent/tolvane"), ENOENT);
  Descriptor folder;
  ASSERT_EQ(folder.openForReading("/"), 0);
  Bytes bytes;
  EXPECT_EQ(folder.readAll(bytes, 100), EISDIR);
  const int writeOnly = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writeOnly, 0);
  EXPECT_EQ(Descriptor::borrow(writeOnly).readAll(bytes, 100), EBADF);
  close(writeOnly);
}

// Descriptors this process has open (the count's own included, the same each time).
long openCount() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

TEST(DescriptorOwnership, OpenedOnesCloseBorrowedOnesStay) {
  const long before = openCount();
  {
    Descriptor outer;
    {
      Descriptor opened;
      ASSERT_EQ(opened.openForReading("/dev/null"), 0);
      ASSERT_EQ(opened.openForReading("/dev/null"), 0);  // the first one is closed
      EXPECT_EQ(openCount(), before + 1);
      outer = std::move(opened);
    }
    EXPECT_EQ(openCount(), before + 1) << "the moved-from one closed what it gave away";
  }
  EXPECT_EQ(openCount(), before);

  const int kept = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(kept, 0);
  { const Descriptor borrowed = Descriptor::borrow(kept); }
  EXPECT_NE(fcntl(kept, F_GETFD), -1);
  close(kept);
}

TEST(DescriptorWrite, FailuresGiveTheirErrorNumber) {
  errno = ENOENT;  // a stale errno must not be taken for the failure's
  EXPECT_EQ(Descriptor::borrow(-1).writeAll("x"), EBADF);
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::string_view pieces[] = {"a", "b"};
  EXPECT_EQ(Descriptor::borrow(full).writeAll("x"), ENOSPC);
  EXPECT_EQ(Descriptor::borrow(full).writeGathered(pieces), ENOSPC);
  // Nothing to write is no write at all, so it cannot fail.
  const std::string_view empty[] = {"", ""};
  EXPECT_EQ(Descriptor::borrow(full).writeAll(""), 0);
  EXPECT_EQ(Descriptor::borrow(full).writeGathered(empty), 0);
  close(full);
}

// A write that a signal interrupts before it wrote anything, and one that it
// cuts short, over more pieces than one writev(2) takes, some of them empty.
TEST(DescriptorWrite, InterruptedShortWritesLoseAndRepeatNothing) {
  std::vector<std::string> texts;
  std::string expected;
  const std::size_t sizes[] = {65537, 0, 1, 7, 4096, 0, 300, 20000};
  for (std::size_t i = 0; i < 1200; ++i) {
    texts.push_back(process::pattern(sizes[i % std::size(sizes)] + i % 5));
    expected += texts.back();
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  for (bool gathered : {true, false}) {
    SCOPED_TRACE(gathered ? "gathered" : "whole");
    int result = -1;
    const std::string received = process::writeInterrupted([&](int fd) {
      const Descriptor out = Descriptor::borrow(fd);
      result = gathered ? out.writeGathered(pieces) : out.writeAll(expected);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(received == expected) << received.size() << " bytes of " << expected.size();
  }
}

}  // namespace
}  // namespace tolvane
