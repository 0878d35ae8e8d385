// SPDX-License-Identifier: MIT
#pragma once
// Tests that work on the current directory enter one with this guard, which
// puts the old one back however the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "chooser/path_expand.h"

namespace quor::test {

class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : saved_(CurrentDirectory()) {
    if (::chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
  }
  ~InDirectory() {
    if (::chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << saved_;
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string saved_;
};

}  // namespace quor::test
