// SPDX-License-Identifier: MIT
#include "support/pty_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Starts a program on a new pseudo-terminal and plays its user. The constructor builds arguments
// and environment, forks and executes; Type writes to the master side, and the reading methods all
// go through ReadSome, which adds what arrives to output_. WaitExit records the child's end in
// exited_, which tells the destructor whether there is still a process to kill and reap.
extern char** environ;

namespace quor::test {
namespace {

double MsSince(PtyProcess::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(PtyProcess::Clock::now() - start).count();
}

// This process's environment with the options' changes, built before the fork.
std::vector<std::string> ChildEnvironment(const PtyProcess::Options& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    bool replaced = false;
    for (const auto& [name, value] : options.Env) {
      // The '=' must follow at once, so that a change to TERM leaves TERMINFO alone.
      replaced = replaced || (text.size() > name.size() && text.substr(0, name.size()) == name &&
                              text[name.size()] == '=');
    }
    if (!replaced) env.emplace_back(text);
  }
  for (const auto& [name, value] : options.Env) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  return env;
}

// The pointers lead into texts, which must stay unchanged and alive until exec; the null at the
// end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

PtyProcess::PtyProcess(const Options& options) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(options.Rows);
  size.ws_col = static_cast<unsigned short>(options.Columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pseudo-terminal");
  ::tcgetattr(slave_, &before_);
  std::vector<std::string> argv = options.Argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    // Only a session leader without a terminal can take one, which is why setsid comes first.
    if (options.ControllingTerminal) ::ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave_, fd);
    ::close(master_);
    ::close(slave_);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
}

PtyProcess::~PtyProcess() {
  // Once WaitExit has reaped the child, its pid may belong to another process, so it must not be
  // signalled.
  if (!exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) ::close(master_);
  ::close(slave_);
}

void PtyProcess::Type(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("cannot type into the pseudo-terminal");
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

bool PtyProcess::ReadSome(int waitMs) {
  if (master_ < 0) {
    // After Hangup there is nothing to poll, but the wait is still spent, so that callers' loops
    // do not spin.
    if (waitMs > 0) ::poll(nullptr, 0, waitMs);
    return false;
  }
  struct pollfd ready {master_, POLLIN, 0};
  if (::poll(&ready, 1, waitMs) <= 0 || (ready.revents & POLLIN) == 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

PtyProcess::Burst PtyProcess::ReadUntilQuiet(int quietMs, int maxMs) {
  const Clock::time_point start = Clock::now();
  const size_t before = output_.size();
  Burst burst;
  Clock::time_point last = start;
  while (MsSince(start) < maxMs) {
    if (ReadSome(5)) {
      last = Clock::now();
      // With quietMs 50 and bytes at 10 and 30 ms, the loop ends near 80 ms but LastMs stays near
      // 30, so the quiet time is not counted.
      burst.LastMs = MsSince(start);
    } else if (MsSince(last) >= quietMs) {
      break;
    }
  }
  burst.Bytes = output_.size() - before;
  return burst;
}

bool PtyProcess::ReadUntil(std::string_view text, int maxMs, size_t from) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (output_.find(text, from) != std::string::npos) return true;
    if (MsSince(start) >= maxMs) return false;
    ReadSome(10);
  }
}

bool PtyProcess::WaitExit(int maxMs) {
  const Clock::time_point start = Clock::now();
  while (!exited_) {
    // A child blocked on a full terminal buffer could not end, so its output is drained before
    // each look at it.
    while (ReadSome(0)) {
    }
    exited_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    if (exited_ || MsSince(start) >= maxMs) break;
    ReadSome(10);
  }
  // Output written just before the end may still be waiting in the terminal.
  while (ReadSome(0)) {
  }
  return exited_;
}

void PtyProcess::Hangup() {
  if (master_ >= 0) ::close(master_);
  // -1 turns Type into a no-op and keeps the destructor from closing the descriptor twice.
  master_ = -1;
}

struct termios PtyProcess::Modes() const {
  struct termios modes {};
  ::tcgetattr(slave_, &modes);
  return modes;
}

}  // namespace quor::test
