// SPDX-License-Identifier: MIT
#include "filewalk/read_ahead.h"

#include <fcntl.h>

#include <utility>

namespace quor {

// Backward the system reads nothing ahead whatever it is told. Asking for the
// bytes below the walk (POSIX_FADV_WILLNEED) gained nothing measurable, and
// forward it cost a third.
ReadAhead::ReadAhead(std::vector<int> files, bool forward) {
  if (!forward) return;
  files_ = std::move(files);
  for (const int fd : files_) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

ReadAhead::~ReadAhead() {
  for (const int fd : files_) ::posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
}

}  // namespace quor
