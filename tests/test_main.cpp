// SPDX-License-Identifier: MIT
// The tests' main: every test process keeps its journals in a folder of its own,
// so that no save a test makes lands in the user's ~/.local/state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_files.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const quor::test::TempDir state;
  ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  return RUN_ALL_TESTS();
}
