// SPDX-License-Identifier: MIT
#include "support/loop_device.h"

#include <sys/wait.h>
#include <unistd.h>

namespace quor::test {

// Attaches a file as a loop device by running losetup, and reads the node's name from what it
// prints. RunProgram gathers standard output and error in one string, so a failure's message ends
// up in Reason. It gives -1 when the pipe or fork fails or a signal ends the program, and 127 when
// exec fails.
int RunProgram(const std::vector<std::string>& args, std::string& output) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

LoopDevice::LoopDevice(const std::string& backing, const std::vector<std::string>& options) {
  if (::geteuid() != 0) {
    reason_ = "attaching a loop device needs root";
    return;
  }
  std::vector<std::string> args{"losetup", "--find", "--show"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(backing);
  std::string output;
  if (RunProgram(args, output) != 0) {
    reason_ = "losetup could not attach a loop device: " + output;
    return;
  }
  // With --show losetup prints the node on a line of its own, so only the text before the newline,
  // such as /dev/loop0, is kept.
  device_ = output.substr(0, output.find('\n'));
}

void LoopDevice::Detach() {
  // Empty means never attached or already detached, so the destructor may follow a call by hand.
  if (device_.empty()) return;
  std::string output;
  RunProgram({"losetup", "--detach", device_}, output);
  device_.clear();
}

}  // namespace quor::test
