// End-to-end runs of the binary: output streams that fail, configurations from pipes, a large chart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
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

// How the child's standard output is set up.
enum class Stdout { file, devFull, closed, closedPipe };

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

  // Runs the binary in the test folder; `stdinText` is fed through a pipe when given.
  Outcome run(std::vector<std::string> args, Stdout out = Stdout::file,
          std::optional<std::string> stdinText = std::nullopt, bool ignoreSigpipe = false) {
    const fs::path outPath = dir_ / "stdout", errPath = dir_ / "stderr";
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    if (stdinText) {
      EXPECT_EQ(pipe(input), 0);
    }
    if (out == Stdout::closedPipe) {
      EXPECT_EQ(pipe(output), 0);
      // Closed before the fork: no process may hold a reader when the child writes.
      close(output[0]);
    }
    pid_t child = fork();
    if (child == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      if (stdinText) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
      }
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      switch (out) {
        case Stdout::file: dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
        case Stdout::devFull: dup2(open("/dev/full", O_WRONLY), 1); break;
        case Stdout::closed: close(1); break;
        case Stdout::closedPipe:
          dup2(output[1], 1);
          break;
      }
      if (ignoreSigpipe) signal(SIGPIPE, SIG_IGN);
      std::vector<char*> argv{const_cast<char*>("tolvane")};
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      setenv("PWD", dir_.c_str(), 1);
      execv(TOLVANE_BINARY, argv.data());
      _exit(127);
    }
    if (out == Stdout::closedPipe) close(output[1]);
    std::thread feeder;
    if (stdinText) {
      close(input[0]);
      feeder = std::thread([fd = input[1], text = *stdinText] {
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
    if (out == Stdout::file) result.out = slurp(outPath);
    result.err = slurp(errPath);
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
  Outcome full = run({}, Stdout::devFull);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(fatalMessage(full.err),
            "drawCompass: unable to write to standard output: no space left on device\n");

  Outcome closed = run({}, Stdout::closed);
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(fatalMessage(closed.err),
            "drawCompass: unable to write to standard output: bad file descriptor\n");
}

TEST_F(Binary, ClosedPipeEndsTheProcessBySignal) {
  file("tolvane.yml", workedExample);
  for (bool ignoredByParent : {false, true}) {
    Outcome r = run({}, Stdout::closedPipe, std::nullopt, ignoredByParent);
    EXPECT_EQ(r.signal, SIGPIPE) << "ignored by parent: " << ignoredByParent;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Binary, ConfigurationFromPipesAndFilesWithoutSize) {
  Outcome piped = run({"-c", "/dev/stdin"}, Stdout::file, std::string(workedExample));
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
