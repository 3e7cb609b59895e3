// Tests of the fatal line, its gathered write and the error-number texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "io/descriptor.h"
#include "tests/process-support.h"
#include "tolvane/errno_text.h"
#include "tolvane/fatal.h"

namespace tolvane {
namespace {

// Checks that writeFatalLine puts out date, time and message pieces as one line, and returns an
// error number when the write fails. The layout tests go through fatalLine, which catches the
// bytes in a temporary file and returns them as a string, with fixed times from timeOf. logFatal
// takes no time and no descriptor, so it runs in a child process whose standard error is matched
// by a pattern.
std::tm timeOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The bytes that writeFatalLine hands to a descriptor.
std::string fatalLine(const std::tm& time, std::vector<std::string_view> message) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "no temporary file";
  const int error = writeFatalLine(Descriptor::borrow(fileno(file)), time, message);
  std::string line;
  // The line went to the descriptor beneath the stream and moved the offset they share, so reading
  // has to start over from the beginning.
  std::rewind(file);
  // c is an int so that a 0xFF byte in the message stays distinct from EOF and does not end the
  // loop early.
  for (int c; (c = std::fgetc(file)) != EOF;) line += static_cast<char>(c);
  std::fclose(file);
  // A failed write comes back as text that matches no expected line, so the comparison in the
  // caller reports the number.
  return error == 0 ? line : "error " + std::to_string(error);
}

struct FatalCase {
  std::tm time;
  std::vector<std::string_view> message;
  std::string_view line;
};

TEST(FatalLine, DateTimeThenMessageWithOneLineFeed) {
  const std::tm march = timeOf(2024, 3, 5, 7, 8, 9);
  // A line feed is added only when the message does not end in one, and extra ones are kept. Years
  // are padded to four digits but not cut: 5 gives 0005, 12345 stays whole.
  const std::vector<FatalCase> cases = {
      {march, {"boom"}, "2024/03/05 07:08:09 boom\n"},
      {march, {"boom\n"}, "2024/03/05 07:08:09 boom\n"},
      {march, {"boom\n\n"}, "2024/03/05 07:08:09 boom\n\n"},
      {march, {""}, "2024/03/05 07:08:09 \n"},
      {march, {}, "2024/03/05 07:08:09 \n"},
      {march, {"\n"}, "2024/03/05 07:08:09 \n"},
      {march, {"first\nsecond"}, "2024/03/05 07:08:09 first\nsecond\n"},
      {march, {"a\r"}, "2024/03/05 07:08:09 a\r\n"},
      // The line feed that counts is the last byte of the last piece that has any.
      {march, {"a\n", "b"}, "2024/03/05 07:08:09 a\nb\n"},
      {march, {"a", "\n", "", ""}, "2024/03/05 07:08:09 a\n"},
      {march, {"", "", ""}, "2024/03/05 07:08:09 \n"},
      {timeOf(999, 12, 31, 23, 59, 59), {"x"}, "0999/12/31 23:59:59 x\n"},
      {timeOf(5, 1, 1, 0, 0, 0), {"x"}, "0005/01/01 00:00:00 x\n"},
      {timeOf(12345, 10, 10, 10, 10, 10), {"x"}, "12345/10/10 10:10:10 x\n"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(fatalLine(c.time, c.message), c.line);
  }
}

TEST(FatalLine, MessageBytesPassUnchanged) {
  // The length is given because the text holds a NUL, which would otherwise end it after three
  // bytes. The percent signs would show if the message were used as a format.
  const std::string message("nul\0\xff%s%n", 9);
  EXPECT_EQ(fatalLine(timeOf(2000, 1, 2, 3, 4, 5), {"a", message, "z"}),
            "2000/01/02 03:04:05 a" + message + "z\n");
}

// More pieces than the line keeps in place, and more than one gathered write takes.
TEST(FatalLine, ManyPiecesInOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(std::to_string(i) + ",");
  // The views are taken once texts has stopped growing; a later push_back could move the strings
  // and leave them dangling.
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& text : texts) joined += text;
  EXPECT_EQ(fatalLine(timeOf(2000, 1, 2, 3, 4, 5), pieces), "2000/01/02 03:04:05 " + joined + "\n");
}

TEST(FatalLine, OneGatheredWriteHoldsALargeMessage) {
  if (process::sanitized()) GTEST_SKIP() << "the sanitizer runtime makes write calls of its own";
  if (process::writeCalls() < 0) GTEST_SKIP() << "no write counts here";
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string content(1 << 20, 'c');
  const std::vector<std::string_view> message = {"loadYAMLConfig: unable to unmarshal ", content,
                                                 ": yaml: input is too large"};
  const long before = process::writeCalls();
  EXPECT_EQ(writeFatalLine(Descriptor::borrow(fileno(file)), timeOf(2000, 1, 2, 3, 4, 5), message),
            0);
  EXPECT_EQ(process::writeCalls() - before, 1);
  std::fseek(file, 0, SEEK_END);
  // 20 bytes of date and time with their space, 36 of the first piece, the content, 26 of the last
  // piece and the added line feed.
  EXPECT_EQ(std::ftell(file), static_cast<long>(20 + 36 + content.size() + 26 + 1));
  std::fclose(file);
}

TEST(FatalLine, FailedWriteGivesItsErrorNumber) {
  // Opening this device succeeds, but each write to it fails as if the disk were full.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::string_view message[] = {"boom"};
  EXPECT_EQ(writeFatalLine(Descriptor::borrow(full), timeOf(2000, 1, 2, 3, 4, 5), message), ENOSPC);
  close(full);
}

TEST(FatalDeathTest, LogsTheLineForTheLocalTimeOnStandardError) {
  const std::string_view message[] = {"loadYAMLConfig: ", "broken"};
  // Exit code 3 comes from the statement itself, so the test also shows that logFatal returns to
  // its caller instead of ending the process.
  EXPECT_EXIT(
      {
        logFatal(message);
        std::exit(3);
      },
      testing::ExitedWithCode(3),
      "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} loadYAMLConfig: broken\n$");
}

struct ErrnoCase {
  int error;
  std::string_view text;
};

TEST(ErrnoText, LowerCaseDescriptionsOrNumber) {
  // The last two numbers have no description, so the number itself is printed, sign included.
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
