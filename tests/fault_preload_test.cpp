// The fault library put into the real quor with LD_PRELOAD, on a pseudo-terminal:
// the harness reaches the program as a user runs it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace quor {
namespace {

using test::TempDir;

struct Ended {
  bool Finished = false;
  int ExitCode = -1;
  std::string Errors;  // standard error
};

// Runs quor on the file; once the key summary is on the screen, types keys.
Ended RunPreloaded(const std::string& path, const std::string& faults, const std::string& keys) {
  int errors[2];
  if (::pipe(errors) != 0) return {};
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ::dup2(errors[1], STDERR_FILENO);
    const std::string preload = std::string("LD_PRELOAD=") + QUOR_FAULT_LIBRARY;
    const std::string plan = "QUOR_FAULTS=" + faults;
    // A sanitized build wants its own runtime first; the preload comes before it.
    const char* env[] = {"TERM=xterm", "LANG=C.UTF-8", preload.c_str(), plan.c_str(),
                         "ASAN_OPTIONS=verify_asan_link_order=0", nullptr};
    const char* argv[] = {QUOR_BINARY, path.c_str(), nullptr};
    ::execve(QUOR_BINARY, const_cast<char**>(argv), const_cast<char**>(env));
    ::_exit(127);
  }
  ::close(errors[1]);
  Ended ended;
  if (pid < 0) return ended;
  std::string screen;
  bool typed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) screen.append(buffer, static_cast<size_t>(n));
    }
    if (!typed && screen.find("F1-Help") != std::string::npos) {
      typed = ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended.Finished = true;
      ended.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
  }
  if (!ended.Finished) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ::close(master);
  char buffer[4096];
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) ended.Errors.append(buffer, static_cast<size_t>(n));
  ::close(errors[0]);
  return ended;
}

TEST(PreloadedFaults, AFailedPageReadEndsTheRealProgramWithTheReport) {
  TempDir dir;
  const std::string original = test::CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  const auto ended = RunPreloaded(path, "pread,skip=1,error=EIO,path=" + path, "\x1b[6~");  // PgDn
  ASSERT_TRUE(ended.Finished) << "still running: " << ended.Errors;
  EXPECT_EQ(ended.ExitCode, 5);
  EXPECT_NE(ended.Errors.find("Runtime error 005 at read of page 1."), std::string::npos) << ended.Errors;
  EXPECT_EQ(test::ReadAll(path), original);
}

}  // namespace
}  // namespace quor
