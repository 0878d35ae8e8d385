// SPDX-License-Identifier: MIT
#pragma once
// --history, --revert and --patch run as a script runs them, with what they
// print kept apart and the clock's times masked; and a file whose journals
// are the test's own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "support/scoped_env.h"
#include "support/temp_files.h"

namespace quor::test {

// A 300-byte file of counting bytes, and the journals in a folder of the test's own.
class JournalledFile : public ::testing::Test {
 protected:
  std::string Folder() const { return state.Path() + "/quorlin"; }
  std::string Journal() const { return Folder() + "/" + JournalName(path); }
  // The file after the save the tests make most: byte 0 typed as 41.
  std::string Saved() const { return "A" + original.substr(1); }

  TempDir dir;
  TempDir state;
  ScopedEnv stateHome{"XDG_STATE_HOME", state.Path().c_str()};
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
};

struct Printed {
  int ExitCode;
  std::string Out, Err;
};

// Times are the clock's; the tests look at everything else.
inline std::string WithoutTimes(std::string text) {
  constexpr std::string_view kShape = "0000-00-00 00:00:00";  // 0: a digit
  const auto isTime = [&text, kShape](size_t at) {
    for (size_t k = 0; k < kShape.size(); ++k) {
      const char c = text[at + k];
      if (kShape[k] == '0' ? (c < '0' || c > '9') : c != kShape[k]) return false;
    }
    return true;
  };
  for (size_t at = 0; at + kShape.size() <= text.size(); ++at) {
    if (isTime(at)) text.replace(at, kShape.size(), "TIME");
  }
  return text;
}

using JournalCommand = int (*)(const std::string&, std::ostream&, std::ostream&);

inline Printed Ran(JournalCommand command, const std::string& path) {
  std::ostringstream out, err;
  const int code = command(path, out, err);
  return {code, WithoutTimes(out.str()), err.str()};
}

inline Printed Reverted(const std::string& path, int count = 1) {
  std::ostringstream out, err;
  const int code = RevertSaves(path, count, out, err);
  return {code, WithoutTimes(out.str()), err.str()};
}

}  // namespace quor::test
