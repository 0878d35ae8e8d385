// SPDX-License-Identifier: MIT
#include "support/in_child.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace quor::test {

// Runs a check in a forked process, so that changes such as a new root directory or user do not
// reach the test itself. The verdict travels through a pipe, while the exit status tells apart a
// finished check (0), an impossible prepare (3) and a failure (anything else).
std::optional<std::string> InChild(const std::function<bool()>& prepare,
                                   const std::function<std::string()>& check) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (!prepare()) ::_exit(3);
    const std::string verdict = check();
    const ssize_t written = ::write(fds[1], verdict.data(), verdict.size());
    ::_exit(written == static_cast<ssize_t>(verdict.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string verdict;
  char buffer[512];
  // The pipe is emptied before waitpid, since a child with a verdict larger than the pipe holds
  // could not end until someone reads.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) verdict.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + verdict;
  return verdict;
}

bool DropRoot() { return ::geteuid() != 0 || ::setuid(65534) == 0; }

std::function<bool()> RootAt(const std::string& path) {
  return [path] {
    // Without root, a user namespace of the child's own may still allow it.
    const bool rooted = ::chroot(path.c_str()) == 0 ||
                        (errno == EPERM && ::unshare(CLONE_NEWUSER) == 0 && ::chroot(path.c_str()) == 0);
    // chroot leaves the current directory where it was, so relative paths would still start
    // outside the new root without this step.
    return rooted && ::chdir("/") == 0;
  };
}

}  // namespace quor::test
