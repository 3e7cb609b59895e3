// Tests of path cleaning, the working directory with its PWD spelling, and the loading messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tolvane/config.h"
#include "tolvane/message.h"
#include "tolvane/path.h"
#include "yaml/limits.h"

namespace tolvane {
namespace {

// Follows a configuration path from the flag to the loaded record: it is cleaned, joined to the
// working directory if relative, opened, read up to a limit and decoded. The fixture gives each
// test a fresh folder as working directory and PWD, and its load helper turns a failure into one
// string to compare. Working directory, PWD and signal handling belong to the whole process, so
// these tests must not run side by side in threads.
TEST(PathClean, Table) {
  struct Case {
    std::string_view path;
    std::string_view clean;
  };
  // A ".." removes the name before it and is dropped at the root: "/a/b/c/../../d/" loses c, then
  // b, and ends as "/a/d" without its trailing slash.
  const Case cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"///a//b///", "/a/b"},
      {"/a/./b/.", "/a/b"},
      {"/.", "/"},
      {"/a/b/../c", "/a/c"},
      {"/a/b/..", "/a"},
      {"/a/../..", "/"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"/../../a/..", "/"},
      {"/a/", "/a"},
      {"/a/b/c/../../d/", "/a/d"},
      // Only "." and ".." themselves are special.
      {"/a/.../b", "/a/.../b"},
      {"/a/..b/.c", "/a/..b/.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(cleanPath(c.path), c.clean);
  }
}

// Restores the working directory and PWD as each test found them.
class PathEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    // A descriptor leads back to the old directory without depending on its path or on PWD, which
    // the tests change.
    savedDirectory_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(savedDirectory_, 0);
    // Left empty when PWD is unset, so that TearDown can tell unset from set to an empty string.
    if (const char* pwd = std::getenv("PWD")) savedPwd_ = pwd;
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/tolvane-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The system's own spelling of the folder: getcwd answers in it.
    char* real = realpath(pattern, nullptr);
    ASSERT_NE(real, nullptr);
    root_ = real;
    // realpath allocated this buffer because it was given none, so it has to be freed here.
    std::free(real);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    ASSERT_EQ(setenv("PWD", root_.c_str(), 1), 0);
  }

  // Runs even when SetUp stopped at a failed assertion, so each step first checks that there is
  // something to undo. The process leaves the folder before it is removed.
  void TearDown() override {
    if (savedDirectory_ >= 0) {
      EXPECT_EQ(fchdir(savedDirectory_), 0);
      close(savedDirectory_);
    }
    if (savedPwd_)
      setenv("PWD", savedPwd_->c_str(), 1);
    else
      unsetenv("PWD");
    if (!root_.empty()) {
      // This reopens the root folder only; a test that locks a folder inside it has to unlock that
      // one itself.
      chmod(root_.c_str(), 0700);
      std::string command = "rm -rf '" + root_ + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }

  std::string workingDirectory() {
    std::string out;
    std::optional<std::string> error = tolvane::workingDirectory(out);
    // The prefix keeps an error from being taken for a path, since the expected paths begin with a
    // slash.
    return error ? "error: " + *error : out;
  }

  // The message of a load that fails, or "" when it succeeds; the record is left zero either way.
  std::string load(const std::string& flag, std::size_t limit = yaml::maxContentSize) {
    config c;
    const std::optional<Message> error = loadYAMLConfig(flag, c, limit);
    // Because of these checks, load suits only files that fail or leave the record at zero; a test
    // that expects values calls loadYAMLConfig itself.
    EXPECT_EQ(c.Width, 0);
    EXPECT_TRUE(c.Points.empty());
    return error ? joined(*error) : "";
  }

  static std::string joined(const Message& message) {
    std::string text;
    for (std::string_view piece : message.pieces()) text += piece;
    return text;
  }

  // A failed assertion in here ends only this helper, and the calling test goes on.
  static void writeFile(const std::string& path, std::string_view content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  }

  std::string root_;

 private:
  int savedDirectory_ = -1;
  std::optional<std::string> savedPwd_;
};

TEST_F(PathEnvironment, PwdIsUsedOnlyWhenAbsoluteAndNamingTheSameDirectory) {
  ASSERT_EQ(mkdir((root_ + "/real").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root_ + "/other").c_str(), 0700), 0);
  // The target is relative to the folder that holds the link, so link leads to real beside it.
  ASSERT_EQ(symlink("real", (root_ + "/link").c_str()), 0);
  ASSERT_EQ(chdir((root_ + "/real").c_str()), 0);
  const std::string real = root_ + "/real";
  struct Case {
    std::optional<std::string> pwd;
    std::string expected;
  };
  // An accepted PWD is returned exactly as written, even with a trailing slash or "..". The others
  // fall back to the system's own spelling, here real.
  const Case cases[] = {
      {root_ + "/link", root_ + "/link"},  // the user's spelling through a symbolic link
      {root_ + "/link/", root_ + "/link/"},  // kept as written
      {root_ + "//real/../real", root_ + "//real/../real"},
      {real, real},
      {std::string("link"), real},  // relative
      {std::string("."), real},
      {std::string(""), real},
      {root_ + "/other", real},
      {root_ + "/missing", real},
      {std::nullopt, real},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pwd.value_or("(unset)"));
    if (c.pwd)
      ASSERT_EQ(setenv("PWD", c.pwd->c_str(), 1), 0);
    else
      ASSERT_EQ(unsetenv("PWD"), 0);
    EXPECT_EQ(workingDirectory(), c.expected);
  }
}

TEST_F(PathEnvironment, AbsolutePathJoinsRelativePathsToTheWorkingDirectory) {
  // The link leads to the root folder itself, so PWD passes as the same directory, and "here" in a
  // result proves that its spelling was used.
  ASSERT_EQ(symlink(".", (root_ + "/here").c_str()), 0);
  ASSERT_EQ(setenv("PWD", (root_ + "/here").c_str(), 1), 0);
  struct Case {
    std::string path;
    std::string expected;
  };
  // Cleaning works on the text alone: "../x" joined to root_/here gives root_/x, although the link
  // leads to root_, whose real parent lies one level higher.
  const Case cases[] = {
      {"", root_ + "/here"},
      {"tolvane.yml", root_ + "/here/tolvane.yml"},
      {"./conf/../tolvane.yml", root_ + "/here/tolvane.yml"},
      {"../x", root_ + "/x"},
      {"a//b/", root_ + "/here/a/b"},
      // Absolute paths are only cleaned, whether they exist or not.
      {"/nowhere/./a/../b", "/nowhere/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out;
    EXPECT_EQ(absolutePath(c.path, out), std::nullopt);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(PathEnvironment, FailureToFindTheWorkingDirectory) {
  const std::string gone = root_ + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(setenv("PWD", gone.c_str(), 1), 0);
  // The process stays inside the removed folder, so neither PWD nor the system can name it any
  // longer.
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  EXPECT_EQ(load("tolvane.yml"),
            "loadYAMLConfig: unable to convert tolvane.yml to an absolute path: getwd: no such file "
            "or directory");
  // An absolute path needs no working directory.
  EXPECT_EQ(load(root_ + "/none.yml"),
            "loadYAMLConfig: unable to read " + root_ + "/none.yml: open " + root_ +
                "/none.yml: no such file or directory");
}

TEST_F(PathEnvironment, UnreadableWorkingDirectory) {
  // Mode 0 does not stop root, so the expected failure would not happen.
  if (geteuid() == 0) GTEST_SKIP() << "root examines any directory";
  const std::string locked = root_ + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
  ASSERT_EQ(chdir(locked.c_str()), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  std::string message = load("tolvane.yml");
  // Unlocked before the comparison, so the folder is open again for TearDown whatever the outcome.
  chmod(locked.c_str(), 0700);
  EXPECT_EQ(message,
            "loadYAMLConfig: unable to convert tolvane.yml to an absolute path: stat .: permission "
            "denied");
}

TEST_F(PathEnvironment, ReadFailuresNameTheFlagAndTheAbsolutePath) {
  ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0700), 0);
  writeFile(root_ + "/file.yml", "width: 1\n");
  struct Case {
    std::string flag;
    std::string expected;
  };
  const std::string prefix = "loadYAMLConfig: unable to read ";
  // The flag appears as typed and the path after it in cleaned form. A folder can be opened for
  // reading, so its failure is reported by read and not by open.
  const Case cases[] = {
      {"tolvane.yml", prefix + "tolvane.yml: open " + root_ + "/tolvane.yml: no such file or directory"},
      {"./conf/../tolvane.yml",
       prefix + "./conf/../tolvane.yml: open " + root_ + "/tolvane.yml: no such file or directory"},
      {"sub", prefix + "sub: read " + root_ + "/sub: is a directory"},
      {"sub/", prefix + "sub/: read " + root_ + "/sub: is a directory"},
      {"", prefix + ": read " + root_ + ": is a directory"},
      {"file.yml/x", prefix + "file.yml/x: open " + root_ + "/file.yml/x: not a directory"},
      {root_ + "/sub/../none", prefix + root_ + "/sub/../none: open " + root_ + "/none: no such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(load(c.flag), c.expected);
  }
}

TEST_F(PathEnvironment, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  writeFile(root_ + "/secret.yml", "width: 1\n");
  // Write permission alone is left, so open for reading is refused although the file exists.
  ASSERT_EQ(chmod((root_ + "/secret.yml").c_str(), 0200), 0);
  EXPECT_EQ(load("secret.yml"), "loadYAMLConfig: unable to read secret.yml: open " + root_ +
                                    "/secret.yml: permission denied");
}

TEST_F(PathEnvironment, LoadsAndReportsDecodingWithTheWholeContent) {
  const std::string content = "width: 600\nheight: 400\npoints:\n  - {name: A, x: 1, y: 2}\n";
  writeFile(root_ + "/tolvane.yml", content);
  config c;
  ASSERT_EQ(loadYAMLConfig("tolvane.yml", c), std::nullopt);
  EXPECT_EQ(c.Width, 600);
  EXPECT_EQ(c.Height, 400);
  ASSERT_EQ(c.Points.size(), 1u);
  EXPECT_EQ(c.Points[0].Name, "A");

  // Field names are matched by case, so Width is unknown where width is accepted. The content ends
  // in a line feed, which is why the message breaks before its colon.
  writeFile(root_ + "/bad.yml", "Width: 600\n");
  EXPECT_EQ(load("bad.yml"),
            "loadYAMLConfig: unable to unmarshal Width: 600\n: yaml: unmarshal errors:\n"
            "  line 1: field Width not found in type tolvane::config");
  // The content is inserted byte for byte, even where it is not UTF-8.
  writeFile(root_ + "/bytes.yml", std::string_view("a: \xff\0b", 6));
  EXPECT_EQ(load("bytes.yml"), "loadYAMLConfig: unable to unmarshal " +
                                   std::string("a: \xff\0b", 6) +
                                   ": yaml: invalid leading UTF-8 octet");
  writeFile(root_ + "/empty.yml", "");
  // An empty file is no error and leaves the record at zero.
  EXPECT_EQ(load("empty.yml"), "");
}

// Reading stops one byte past the limit, and what was read is refused as the reader refuses
// content past its own limit; content at the limit is decoded.
TEST_F(PathEnvironment, ContentPastTheLimitIsRefusedWithoutReadingOn) {
  const std::string prefix = "loadYAMLConfig: unable to unmarshal ";
  const std::string suffix = ": yaml: input is too large";
  // Exactly 100 bytes: 9 for the width line and 91 of a comment, so the whole still decodes to
  // width 1.
  const std::string hundred = "width: 1\n" + std::string(91, '#');
  writeFile(root_ + "/hundred.yml", hundred);
  writeFile(root_ + "/empty.yml", "");
  struct Case {
    std::string flag;
    std::size_t limit;
    std::string expected;
    std::int64_t width;  // of the record read
  };
  // One byte past the limit is enough to refuse: limit 99 shows all 100 bytes, limit 16 shows 17,
  // and limit 0 shows only "w". The empty file passes even at limit 0, since nothing lies beyond
  // it.
  const Case cases[] = {
      {"hundred.yml", 100, "", 1},
      {"hundred.yml", 99, prefix + hundred + suffix, 0},
      {"hundred.yml", 16, prefix + hundred.substr(0, 17) + suffix, 0},
      {"hundred.yml", 0, prefix + "w" + suffix, 0},
      {"empty.yml", 0, "", 0},
      // Endless: reading ends at the limit, which is no multiple of the room it starts with.
      {"/dev/zero", 5000, prefix + std::string(5001, '\0') + suffix, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + " limit " + std::to_string(c.limit));
    config record;
    const std::optional<Message> error = loadYAMLConfig(c.flag, record, c.limit);
    EXPECT_EQ(error ? joined(*error) : "", c.expected);
    EXPECT_EQ(record.Width, c.width);
  }

  // The content and the reader's message stay pieces of their own, to be
  // written without being copied into one text.
  config record;
  const std::optional<Message> error = loadYAMLConfig("hundred.yml", record, 16);
  ASSERT_TRUE(error);
  const std::vector<std::string_view> pieces = error->pieces();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], prefix);
  EXPECT_EQ(pieces[1], hundred.substr(0, 17));
  // Only the joined text is checked here; the next line fixes where it divides, with the reader's
  // message as a piece of its own.
  EXPECT_EQ(std::string(pieces[2]) + std::string(pieces[3]), suffix);
  EXPECT_EQ(pieces[3], yaml::inputTooLarge);
}

// Pipes report no size; the whole stream must still be read, in as many pieces as it comes.
TEST_F(PathEnvironment, ReadsAFifoToItsEnd) {
  const std::string fifo = root_ + "/fifo.yml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string content = "points:\n";
  for (int i = 0; i < 5000; ++i) content += "  - {name: P" + std::to_string(i) + ", x: " + std::to_string(i) + "}\n";
  // A Linux pipe holds 65536 bytes by default, so the writer must wait for the reader more than
  // once. The 5000 points give 132788 bytes, just over the bound; fewer points would fail here.
  ASSERT_GT(content.size(), 65536u * 2);

  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // If the reader closes early, a write would raise SIGPIPE and kill the test program. Ignored, it
  // becomes an error that ends the writer's loop. This is set before the thread starts.
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  std::thread writer([&] {
    // Opening without blocking fails until the reader has opened its end; give
    // up after a while so that a reader that never comes cannot hang the suite.
    int fd = -1;
    // Ten thousand tries with a pause of at least a millisecond make about ten seconds or more.
    for (int attempt = 0; attempt < 10000 && fd < 0; ++attempt) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    // Back to blocking mode: otherwise a full pipe would make write fail, and the loop would take
    // that for the end and cut the stream short.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string_view rest = content;
    while (!rest.empty()) {
      // Small pieces make the content arrive in many parts, so a reader that took a short read for
      // the end would lose points.
      std::size_t piece = std::min<std::size_t>(rest.size(), 1000);
      ssize_t written = write(fd, rest.data(), piece);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // Closing the only writing end is what gives the reader its end of file.
    close(fd);
  });
  config c;
  // The result is kept and asserted only after the join: a failed assertion returns at once, and
  // destroying a thread that was not joined ends the whole program.
  const bool loaded = !loadYAMLConfig("fifo.yml", c);
  writer.join();
  sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(c.Points.size(), 5000u);
  // The last point shows that the end of the stream arrived too, not just the right number of
  // entries.
  EXPECT_EQ(c.Points.back().Name, "P4999");
  EXPECT_EQ(c.Points.back().X, 4999);
}

}  // namespace
}  // namespace tolvane
