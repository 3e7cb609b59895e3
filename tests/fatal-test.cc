// Tests of the fatal line, the whole-text writer and the error-number texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "tolvane/errno_text.h"
#include "tolvane/fatal.h"
#include "tolvane/write_all.h"

namespace tolvane {
namespace {

std::tm timeOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

struct FatalCase {
  std::tm time;
  std::string_view message;
  std::string_view line;
};

TEST(FatalLine, DateTimeThenMessageWithOneLineFeed) {
  const std::tm march = timeOf(2024, 3, 5, 7, 8, 9);
  const std::vector<FatalCase> cases = {
      {march, "boom", "2024/03/05 07:08:09 boom\n"},
      {march, "boom\n", "2024/03/05 07:08:09 boom\n"},
      {march, "boom\n\n", "2024/03/05 07:08:09 boom\n\n"},
      {march, "", "2024/03/05 07:08:09 \n"},
      {march, "\n", "2024/03/05 07:08:09 \n"},
      {march, "first\nsecond", "2024/03/05 07:08:09 first\nsecond\n"},
      {march, "a\r", "2024/03/05 07:08:09 a\r\n"},
      {timeOf(999, 12, 31, 23, 59, 59), "x", "0999/12/31 23:59:59 x\n"},
      {timeOf(5, 1, 1, 0, 0, 0), "x", "0005/01/01 00:00:00 x\n"},
      {timeOf(12345, 10, 10, 10, 10, 10), "x", "12345/10/10 10:10:10 x\n"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(formatFatalLine(c.time, c.message), c.line);
  }
}

TEST(FatalLine, MessageBytesPassUnchanged) {
  const std::string message("nul\0\xff%s%n", 9);
  EXPECT_EQ(formatFatalLine(timeOf(2000, 1, 2, 3, 4, 5), message),
            "2000/01/02 03:04:05 " + message + "\n");
}

TEST(FatalDeathTest, WritesTheLineAndExitsWithStatusOne) {
  EXPECT_EXIT(fatal("loadYAMLConfig: broken"), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} loadYAMLConfig: broken\n$");
}

TEST(FatalWriteAll, DeliversEveryByteAndReportsFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text(4000, 'q');
  EXPECT_TRUE(writeAll(fds[1], text));
  EXPECT_TRUE(writeAll(fds[1], ""));
  close(fds[1]);
  std::string received;
  char buffer[1024];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  close(fds[0]);
  EXPECT_EQ(received, text);

  errno = 0;
  EXPECT_FALSE(writeAll(-1, "x"));
  EXPECT_EQ(errno, EBADF);
}

struct ErrnoCase {
  int error;
  std::string_view text;
};

TEST(ErrnoText, LowerCaseDescriptionsOrNumber) {
  const std::vector<ErrnoCase> cases = {
      {ENOENT, "no such file or directory"},
      {EACCES, "permission denied"},
      {EISDIR, "is a directory"},
      {ENOTDIR, "not a directory"},
      {ELOOP, "too many levels of symbolic links"},
      {ENAMETOOLONG, "file name too long"},
      {ENOSPC, "no space left on device"},
      {EIO, "input/output error"},
      {EMFILE, "too many open files"},
      {9999, "errno 9999"},
      {-1, "errno -1"},
  };
  for (const ErrnoCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errnoText(c.error), c.text);
  }
}

}  // namespace
}  // namespace tolvane
