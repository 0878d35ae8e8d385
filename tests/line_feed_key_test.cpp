// SPDX-License-Identifier: MIT
// Ctrl-J arrives as its own code, 10, apart from Enter: at a prompt it is a
// byte to enter after Ctrl-P, and everywhere else a key that does nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

// Dots, with a line feed at 300 and "ab" at 700.
std::string Sample() {
  std::string bytes(1000, '.');
  bytes[300] = '\n';
  bytes.replace(700, 2, "ab");
  return bytes;
}

std::string ScreenAfter(const std::string& keys, const std::string& argument) {
  Session run(keys);
  EXPECT_TRUE(run.Run(argument).ScriptRanOut) << keys;
  return run.Screen();
}

TEST(CtrlJ, DoesNothingInTheEditorOrTheBrowser) {
  TempDir dir;
  const std::string file = dir.Write("f.bin", Sample());
  for (const std::string before : {"", "Right Right", "F2", "F2 F2", "F2 F2 Right"}) {
    SCOPED_TRACE("after '" + before + "'");
    EXPECT_EQ(ScreenAfter(before + " Ctrl-J", file), ScreenAfter(before, file));
  }
  EXPECT_EQ(test::ReadAll(file), Sample());
  EXPECT_EQ(ScreenAfter("Ctrl-J", dir.Path()), ScreenAfter("", dir.Path())) << "the browser's listing stays";
}

TEST(CtrlJ, AtAPromptOnlyCtrlPMakesItAByte) {
  struct Case {
    const char* Keys;
    int64_t Offset;  // where the search leaves the cursor
  } cases[] = {
      {"F7 Ctrl-P Ctrl-J Enter", 300},
      {"F7 a Ctrl-J b Enter", 700},
  };
  TempDir dir;
  const std::string file = dir.Write("f.bin", Sample());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    Session run(c.Keys);
    ASSERT_TRUE(run.Run(file).ScriptRanOut);
    EXPECT_EQ(run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset, c.Offset);
  }
}

}  // namespace
}  // namespace quor
