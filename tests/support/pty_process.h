// SPDX-License-Identifier: MIT
#pragma once
// A program on a pseudo-terminal of its own, driven from the other side as a
// user's terminal would: what it writes is read back, keys are typed into it.
// Shared by the pseudo-terminal tests and the terminal benchmark; it needs
// nothing but POSIX.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quor::test {

class PtyProcess {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    std::vector<std::string> Argv;  // Argv[0] is looked up on PATH
    // Set in the child's environment on top of this process's; an empty value unsets.
    std::vector<std::pair<std::string, std::string>> Env;
    int Rows = 25;
    int Columns = 80;
    // Off: the child starts a session without a controlling terminal, as
    // `setsid` does, so that no hangup signal reaches it.
    bool ControllingTerminal = true;
  };

  // Throws std::runtime_error when the pseudo-terminal or the child cannot be made.
  explicit PtyProcess(const Options& options);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Everything read from the terminal so far.
  const std::string& Output() const { return output_; }

  void Type(std::string_view bytes);

  struct Burst {
    size_t Bytes = 0;      // bytes that arrived
    double LastMs = 0;     // from the start of the read to the last of them
  };
  // Reads until nothing has arrived for quietMs, or maxMs have passed.
  Burst ReadUntilQuiet(int quietMs, int maxMs);
  // Reads until the output holds text (searching from `from`); false at the deadline.
  bool ReadUntil(std::string_view text, int maxMs, size_t from = 0);

  // Waits up to maxMs for the child to end, reading its output meanwhile.
  bool WaitExit(int maxMs);
  int Status() const { return status_; }  // as waitpid gives it

  // The terminal goes away: the user's side of it is closed.
  void Hangup();
  // The terminal's modes as the child left them (the pseudo-terminal stays open here).
  struct termios Modes() const;
  struct termios ModesAtStart() const { return before_; }

 private:
  bool ReadSome(int waitMs);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::string output_;
  struct termios before_ {};
};

}  // namespace quor::test
