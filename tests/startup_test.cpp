// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/in_child.h"
#include "support/in_directory.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Outcome;
using test::Session;
using test::TempDir;

// With no argument the browser opens; leaving it with ESC picks nothing.
TEST(Startup, NoArgumentAndNothingChosenGivesTheUsageMessage) {
  // Leaving the browser still counts as a stop, with exit code 0, so a caller sees no error
  // although the usage message is shown.
  Session run("Esc");
  const Outcome out = run.Run("");
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.ExitCode, 0);
  EXPECT_EQ(out.Report, "Usage: QUOR <filename>");
  // The last two arguments are the first and last column, both included: the message is 22
  // characters long, so it fills columns 1 to 22.
  EXPECT_EQ(run.Row(24, 1, 22), "Usage: QUOR <filename>");
  EXPECT_EQ(run.Con.BellCount(), 1);
  EXPECT_EQ(run.Con.CursorRowOnScreen(), 25);
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 1);
}

// What cannot be edited, made for real in a temp directory.
std::string MakeUnopenable(const TempDir& dir, const std::string& kind) {
  if (kind == "missing") return dir.PathOf("no-such-file");
  if (kind == "missing directory") return dir.PathOf("nowhere/file.bin");
  if (kind == "fifo") {
    const std::string path = dir.PathOf("pipe");
    // EXPECT is used here because the ASSERT macros return without a value, which a function
    // returning a string does not allow.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  if (kind == "socket") {
    const std::string path = dir.PathOf("sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    // The address starts zeroed and the copy stops one short of the array, since copy() adds no
    // terminator of its own.
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // Binding is enough to create the socket's entry in the directory; nothing needs to listen on
    // it.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return path;  // the descriptor lives on until the test process ends
  }
  if (kind == "character device") return "/dev/null";
  // A kind added to the list below but not handled here fails its test by name.
  ADD_FAILURE() << kind;
  return "";
}

// The parameter is the kind handed to MakeUnopenable, so each kind is reported as a test of its
// own.
class CouldNotOpen : public ::testing::TestWithParam<std::string> {};

TEST_P(CouldNotOpen, SaysSoOnTheBottomLineWithExitCodeOne) {
  TempDir dir;
  const std::string path = MakeUnopenable(dir, GetParam());
  Session run;
  const Outcome out = run.Run(path);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.ExitCode, 1);
  // "Could not open " takes 15 characters, so a path of at most 64 gives 79 and stays clear of the
  // 80-column edge, where the message would land on another row.
  ASSERT_LT(path.size(), 65u) << "the message is then cut";
  const std::string expected = "Could not open " + path;
  EXPECT_EQ(out.Report, expected);
  EXPECT_EQ(run.Row(24, 1, static_cast<int>(expected.size())), expected);
}

// Test names may not hold spaces, so "missing directory" becomes "missing_directory".
INSTANTIATE_TEST_SUITE_P(Kinds, CouldNotOpen,
                         ::testing::Values("missing", "missing directory", "fifo",
                                           "socket", "character device"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST(Startup, ALongNameIsCutWithTheMessageToEightyCharacters) {
  TempDir dir;
  std::string path = dir.Path() + "/";
  // The padding brings the path to exactly 70 characters: a directory part of 20 gets 50 letters.
  // The subtraction is unsigned, so the directory part must not be longer than 70.
  path += std::string(70 - path.size(), 'n');
  ASSERT_EQ(path.size(), 70u);
  Session run;
  const Outcome out = run.Run(path);
  // The 15 characters of the prefix leave 80 - 15 = 65 for the path, so its last 5 are dropped.
  EXPECT_EQ(out.Report, "Could not open " + path.substr(0, 65));
  // Eighty characters wrap at the right edge, so the line end adds an empty row.
  EXPECT_EQ(run.Row(23), "Could not open " + path.substr(0, 65));
  EXPECT_EQ(run.Row(24), std::string(80, ' '));
}

// A file that can be read but not written opens view-only, saying why, before
// an edit could be lost at the first save.
TEST(Startup, ReadOnlyFileOpensViewOnlyWithTheReason) {
  // Root may write anything, so the check runs as an ordinary user where it can.
  TempDir dir;
  const std::string path = dir.Write("ro.bin", "data");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The ordinary user must be able to pass through the directory, or the open would fail outright
  // instead of falling back to viewing.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  // The checks inside gather their complaints in a string and hand it back, and the test judges it
  // below; an empty string means all was well.
  const auto verdict = test::InChild(test::DropRoot, [&path] {
    // The ordinary user's own state folder: the markers' notice would take row 23.
    const TempDir state;
    const test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
    Session run;
    const Outcome out = run.Run(path);
    std::string wrong;
    if (out.Stopped || !out.ScriptRanOut) wrong += "stopped: " + out.Report + "; ";
    if (!run.Ed.State.ReadOnly) wrong += "not view-only; ";
    // Columns 3 to 68 hold exactly the 66 characters of the notice.
    if (run.Row(23, 3, 68) != "Opened for viewing only: it cannot be written (Permission denied).") {
      wrong += "row 23: " + run.Row(23);
    }
    return wrong;
  });
  ASSERT_TRUE(verdict.has_value()) << "could not drop privileges";
  EXPECT_EQ(*verdict, "");
  EXPECT_EQ(test::ReadAll(path), "data");
}

// With 128 bytes to a page, 300 bytes fill pages 0 and 1 and leave 44 for page 2. Each byte equals
// its offset here, so byte 127 shows that the page was loaded to its end.
TEST(Startup, ARealFileOpensAndLoadsPageZero) {
  TempDir dir;
  const std::string path = dir.Write("data.bin", test::CountingBytes(300));
  Session run("Enter");
  const Outcome out = run.Run(path);
  EXPECT_FALSE(out.Stopped);
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.FileName, path);
  EXPECT_EQ(s.FileSize, 300);
  EXPECT_EQ(s.LastPage, 2);
  EXPECT_EQ(s.LoadedPage, 0);
  EXPECT_EQ(s.PageLength, 128);
  EXPECT_EQ(s.PageBuffer[127], 127);
  EXPECT_EQ(s.EditMode, 1);
}

TEST(Startup, RelativeNamesBecomeAbsolute) {
  TempDir dir;
  dir.Write("rel.bin", "abc");
  // The directory must exist, because the system follows "sub" before it goes back up through
  // "..".
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0700), 0);
  Session run("Enter");
  {
    // The working directory matters only while the name is resolved; the checks after the block
    // compare against the absolute path.
    test::InDirectory in(dir.Path());
    run.Run("./sub/../rel.bin");
  }
  EXPECT_EQ(run.Ed.State.FileName, dir.PathOf("rel.bin"));
  EXPECT_EQ(run.Ed.State.FileSize, 3);
}

// With no bytes the last page is still 0, not -1, and that page counts as loaded with length 0.
TEST(Startup, AnEmptyFileOpensWithAnEmptyPage) {
  TempDir dir;
  Session run("Enter");
  run.Run(dir.Write("empty", ""));
  EXPECT_EQ(run.Ed.State.FileSize, 0);
  EXPECT_EQ(run.Ed.State.LastPage, 0);
  EXPECT_EQ(run.Ed.State.LoadedPage, 0);
  EXPECT_EQ(run.Ed.State.PageLength, 0);
}

TEST(Startup, CtrlCEndsTheRunWith255AndSavesNothing) {
  TempDir dir;
  const std::string path = dir.Write("data.bin", "abcdef");
  // The digits 4 and 1 turn the first byte from 0x61 ('a') into 0x41, so the buffer proves that an
  // edit was pending when the run ended.
  Session run("4 1 Ctrl-C");
  const Outcome out = run.Run(path);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.ExitCode, 255);
  EXPECT_EQ(out.Report, "^C");
  EXPECT_EQ(run.Ed.State.PageBuffer[0], 0x41) << "a change that Ctrl-C leaves unsaved";
  EXPECT_EQ(test::ReadAll(path), "abcdef");
}

}  // namespace
}  // namespace quor
