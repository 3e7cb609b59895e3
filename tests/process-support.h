// What the tests of descriptors and output ask of this process: write counts, sanitizers, interrupted writes.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace process {

// The number of write(2) and writev(2) calls that this process has made so far, or -1.
inline long writeCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// Whether the sanitizer runtimes run along: they make write calls of their own
// and reserve more address space than any small limit allows.
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// Bytes that show where a piece went missing or came twice.
inline std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

namespace detail {

inline std::atomic<int> signalsHandled{0};
inline void noteSignal(int) { signalsHandled.fetch_add(1); }

// Whether thread `tid` sleeps in the kernel ("S" in its stat line) while the
// pipe behind `readEnd` holds `full` bytes: then it waits in a write.
inline bool blockedOnFullPipe(pid_t tid, int readEnd, int full) {
  int held = 0;
  if (ioctl(readEnd, FIONREAD, &held) != 0 || held != full) return false;
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), {});
  const auto end = line.rfind(')');
  return end != std::string::npos && line.compare(end, 4, ") S ") == 0;
}

}  // namespace detail

// Runs `write`, handed the write end of a pipe, on this thread while a helper
// interrupts it twice with a signal that does not restart calls: first while
// it waits on a full pipe with nothing written, so that the call fails with
// EINTR, then after the helper read one page and the call wrote a page in its
// place, so that it returns short. The helper then drains the pipe to its end;
// returns what `write` wrote. Its first write must exceed one page.
inline std::string writeInterrupted(const std::function<void(int)>& write) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  // Fill the pipe, without blocking, so that the first write waits.
  const int flags = fcntl(fds[1], F_GETFL);
  fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
  const std::string page(4096, '.');
  while (::write(fds[1], page.data(), page.size()) > 0) {
  }
  fcntl(fds[1], F_SETFL, flags);
  int full = 0;
  ioctl(fds[0], FIONREAD, &full);

  struct sigaction noted {}, previous {};
  noted.sa_handler = detail::noteSignal;  // no SA_RESTART
  sigaction(SIGUSR1, &noted, &previous);

  const pid_t writerTid = gettid();
  const pthread_t writer = pthread_self();
  const int handledBefore = detail::signalsHandled.load();
  std::string received;
  std::thread helper([&] {
    int sent = 0;
    const auto interrupt = [&] {
      pthread_kill(writer, SIGUSR1);
      ++sent;
    };
    // Blocked again once every signal sent has been handled.
    const auto waitBlocked = [&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (detail::signalsHandled.load() - handledBefore != sent ||
             !detail::blockedOnFullPipe(writerTid, fds[0], full)) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the write never blocked on the full pipe";
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    char buffer[65536];
    waitBlocked();
    interrupt();  // nothing written: EINTR
    waitBlocked();
    std::size_t taken = 0;
    while (taken < page.size()) {
      const ssize_t n = read(fds[0], buffer, page.size() - taken);
      if (n <= 0) break;
      taken += static_cast<std::size_t>(n);
    }
    waitBlocked();  // the page read is filled again
    interrupt();    // a page written: a short write
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      else if (errno != EINTR) break;
    }
  });
  write(fds[1]);
  close(fds[1]);
  helper.join();
  close(fds[0]);
  sigaction(SIGUSR1, &previous, nullptr);
  // What was there before the first write is the filler, less the page read.
  const std::size_t filler = static_cast<std::size_t>(full) - page.size();
  if (received.size() < filler || received.find_first_not_of('.') < filler) return "filler lost";
  return received.substr(filler);
}

}  // namespace process
