// SPDX-License-Identifier: MIT
#pragma once
// Tells the system how a walk reads its files, for files that are not in the
// page cache: forward, sequentially, so that it reads ahead further; the files'
// own default comes back when the walk ends, for the page loads that follow,
// which go wherever the user goes.
#include <vector>

namespace quor {

class ReadAhead {
 public:
  // The descriptors that the walk reads.
  ReadAhead(std::vector<int> files, bool forward);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

 private:
  std::vector<int> files_;
};

}  // namespace quor
