// End-to-end runs of the binary: output streams that fail, configurations from pipes, a large chart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/process-support.h"
#include "tolvane/cli.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view workedExample =
    "width: 600\nheight: 600\naxis:\n  top: North\n  right: East\n  bottom: South\n"
    "  left: West\npoints:\n  - name: A\n    x: 150\n    y: 200\n  - name: B\n    x: 420\n"
    "    y: 380\n";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using process::sanitized;

// Where one of the child's output streams goes.
enum class Stream { file, devFull, closed, closedPipe };

// How the child is started.
struct Launch {
  Stream out = Stream::file;
  Stream err = Stream::file;  // a file or /dev/full
  std::optional<std::string> stdinText = std::nullopt;  // fed through a pipe when given
  bool ignoreSigpipe = false;
  // Memory the child may take when not 0: its address space, or under the
  // sanitizers the size of one allocation, which then fails instead of aborting.
  std::size_t memoryMiB = 0;
};

struct Outcome {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  std::string out, err;
};

class Binary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tolvane-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name, std::string_view content) {
    std::ofstream(dir_ / name, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    return dir_ / name;
  }

  // Runs the binary in the test folder as `tolvane ARGS...`.
  Outcome run(std::vector<std::string> args, const Launch& launch = {}) {
    const fs::path outPath = dir_ / "stdout", errPath = dir_ / "stderr";
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    if (launch.stdinText) {
      EXPECT_EQ(pipe(input), 0);
    }
    if (launch.out == Stream::closedPipe) {
      EXPECT_EQ(pipe(output), 0);
      // Closed before the fork: no process may hold a reader when the child writes.
      close(output[0]);
    }
    pid_t child = fork();
    if (child == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      if (launch.stdinText) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
      }
      if (launch.err == Stream::devFull)
        dup2(open("/dev/full", O_WRONLY), 2);
      else
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      switch (launch.out) {
        case Stream::file: dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
        case Stream::devFull: dup2(open("/dev/full", O_WRONLY), 1); break;
        case Stream::closed: close(1); break;
        case Stream::closedPipe:
          dup2(output[1], 1);
          break;
      }
      if (launch.ignoreSigpipe) signal(SIGPIPE, SIG_IGN);
      if (launch.memoryMiB != 0 && sanitized()) {
        const std::string options =
            "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(launch.memoryMiB);
        setenv("ASAN_OPTIONS", options.c_str(), 1);
      } else if (launch.memoryMiB != 0) {
        const rlimit space{rlim_t{launch.memoryMiB} << 20, rlim_t{launch.memoryMiB} << 20};
        if (setrlimit(RLIMIT_AS, &space) != 0) _exit(127);
      }
      std::vector<char*> argv{const_cast<char*>("tolvane")};
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      setenv("PWD", dir_.c_str(), 1);
      execv(TOLVANE_BINARY, argv.data());
      _exit(127);
    }
    if (launch.out == Stream::closedPipe) close(output[1]);
    std::thread feeder;
    if (launch.stdinText) {
      close(input[0]);
      feeder = std::thread([fd = input[1], text = *launch.stdinText] {
        signal(SIGPIPE, SIG_IGN);
        for (std::size_t done = 0; done < text.size();) {
          ssize_t n = write(fd, text.data() + done, text.size() - done);
          if (n <= 0) break;
          done += std::size_t(n);
        }
        close(fd);
      });
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    if (feeder.joinable()) feeder.join();
    Outcome result;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    if (launch.out == Stream::file) result.out = slurp(outPath);
    if (launch.err == Stream::file) result.err = slurp(errPath);
    return result;
  }

  // The fatal line without its date and time.
  static std::string fatalMessage(const std::string& err) {
    return err.size() > 20 ? err.substr(20) : err;
  }

  fs::path dir_;
};

TEST_F(Binary, FailedWritesOfTheDocumentAreReported) {
  file("tolvane.yml", workedExample);
  Outcome full = run({}, {.out = Stream::devFull});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(fatalMessage(full.err),
            "drawCompass: unable to write to standard output: no space left on device\n");

  Outcome closed = run({}, {.out = Stream::closed});
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(fatalMessage(closed.err),
            "drawCompass: unable to write to standard output: bad file descriptor\n");
}

constexpr std::string_view usage =
    "Usage of tolvane:\n"
    "  -c string\n"
    "    \tconfig file (default \"tolvane.yml\")\n"
    "  -h\toutput help\n";

// No configuration is there to read: none of these may look for it.
TEST_F(Binary, HelpAndUsageGoToTheirStreamsWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const std::string usageText(usage);
  const Case cases[] = {
      {{"-h"}, 0, std::string(tolvane::helpText), ""},
      {{"--h=true", "-c", "missing.yml"}, 0, std::string(tolvane::helpText), ""},
      {{"-help"}, 0, "", usageText},
      {{"--help"}, 0, "", usageText},
      {{"-h", "-help"}, 0, "", usageText},
      {{"-x"}, 2, "", "flag provided but not defined: -x\n" + usageText},
      {{"-h", "-x"}, 2, "", "flag provided but not defined: -x\n" + usageText},
      {{"-c"}, 2, "", "flag needs an argument: -c\n" + usageText},
      {{"---c", "x"}, 2, "", "bad flag syntax: ---c\n" + usageText},
      {{"-h=yes"}, 2, "", "invalid boolean value \"yes\" for -h: parse error\n" + usageText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// The help text's failed write is told like the document's; the usage listing's, on
// standard error, has nowhere to be told but the status.
TEST_F(Binary, FailedWritesOfHelpAndUsageAreNoSuccess) {
  struct Case {
    std::vector<std::string> args;
    Launch launch;
    std::string fatal;  // the fatal line without its time, when standard error takes it
  };
  const std::string prefix = "handleCliFlags: unable to write to standard output: ";
  const Case cases[] = {
      {{"-h"}, {.out = Stream::devFull}, prefix + "no space left on device\n"},
      {{"--h"}, {.out = Stream::closed}, prefix + "bad file descriptor\n"},
      {{"-help"}, {.err = Stream::devFull}, ""},
      {{"--help"}, {.err = Stream::devFull}, ""},
      {{"-x"}, {.err = Stream::devFull}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Outcome r = run(c.args, c.launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(fatalMessage(r.err), c.fatal);
  }
}

// An endless configuration outgrows the memory it may have long before the reader's limit.
TEST_F(Binary, RunningOutOfMemoryIsAFatalLine) {
  const Outcome r = run({"-c", "/dev/zero"}, {.memoryMiB = 256});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The sanitizer runtime says first what it failed to allocate.
  const std::string line = sanitized() ? r.err.substr(r.err.find('\n') + 1) : r.err;
  EXPECT_EQ(fatalMessage(line), "tolvane: out of memory\n") << r.err;
}

TEST_F(Binary, ClosedPipeEndsTheProcessBySignal) {
  file("tolvane.yml", workedExample);
  for (bool ignoredByParent : {false, true}) {
    Outcome r = run({}, {.out = Stream::closedPipe, .ignoreSigpipe = ignoredByParent});
    EXPECT_EQ(r.signal, SIGPIPE) << "ignored by parent: " << ignoredByParent;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Binary, ConfigurationFromPipesAndFilesWithoutSize) {
  Outcome piped = run({"-c", "/dev/stdin"}, {.stdinText = std::string(workedExample)});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find(">B</text>"), std::string::npos);

  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(dir_ / "fifo") << workedExample; });
  Outcome fifo = run({"-c", "fifo"});
  writer.join();
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(fifo.out, piped.out);

  // /proc reports a size of 0, yet the file has content: it must all be read.
  const std::string version = slurp("/proc/version");
  Outcome proc = run({"-c", "/proc/version"});
  EXPECT_EQ(proc.status, 1);
  EXPECT_EQ(fatalMessage(proc.err).substr(0, 36 + version.size()),
            "loadYAMLConfig: unable to unmarshal " + version);
}

TEST_F(Binary, ConfigurationChangingWhileReadEndsCleanly) {
  std::string yaml = "width: 600\npoints:\n";
  for (int i = 0; i < 20000; ++i) yaml += "  - {name: p, x: 1, y: 2}\n";
  const fs::path path = file("tolvane.yml", yaml);
  std::atomic<bool> done = false;
  // Grows and shrinks the file for as long as the runs last.
  std::thread changer([&] {
    for (std::size_t size = 0; !done; size = (size + 4093) % yaml.size()) {
      fs::resize_file(path, size);
      std::ofstream(path, std::ios::app) << yaml.substr(0, yaml.size() - size);
    }
  });
  for (int attempt = 0; attempt < 20; ++attempt) {
    Outcome r = run({});
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
  }
  done = true;
  changer.join();
}

TEST_F(Binary, MillionPointsDrawInOrder) {
  constexpr int count = 1000000;
  std::string yaml = "width: 600\nheight: 600\npoints:\n";
  yaml.reserve(40u * count);
  for (int i = 0; i < count; ++i)
    yaml += "  - name: P" + std::to_string(i) + "\n    x: " + std::to_string(i % 600) +
            "\n    y: " + std::to_string(i / 600) + "\n";
  file("tolvane.yml", yaml);
  Outcome r = run({});
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 200);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16 + count + 1);
  const std::string last = "<text x=\"" + std::to_string((count - 1) % 600) + "\" y=\"" +
                           std::to_string((count - 1) / 600) +
                           "\" style=\"font-size: 11pt;font-style:italic\" >P" +
                           std::to_string(count - 1) + "</text>\n</svg>\n";
  EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
}

}  // namespace
