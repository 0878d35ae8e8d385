// SPDX-License-Identifier: MIT
// The fault library put into the real quor with LD_PRELOAD, on a pseudo-terminal:
// the harness reaches the program as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

#include "curses_pipe_screen.h"
#include "support/pty_process.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::PtyProcess;
using test::TempDir;

constexpr int kDeadlineMs = 20000;
constexpr const char* kTerminal = "xterm";

struct PreloadCase {
  const char* Name;
  std::string Faults;  // QUOR_FAULTS; "@" stands for the edited file's path
  const char* Key;     // terminfo name of the key typed once the editor is up
  int ExitCode;
  const char* Report;  // what the terminal shows after the restore; "" for nothing
};

void PrintTo(const PreloadCase& c, std::ostream* os) { *os << c.Name << ": " << c.Faults; }

class PreloadedFaults : public ::testing::TestWithParam<PreloadCase> {};

TEST_P(PreloadedFaults, EndTheRealProgramWithoutTouchingTheFile) {
  const PreloadCase& c = GetParam();
  TempDir dir;
  const std::string original = test::CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  std::string faults = c.Faults;
  if (const size_t at = faults.find('@'); at != std::string::npos) faults.replace(at, 1, path);

  PtyProcess::Options options;
  options.Argv = {QUOR_BINARY, path};
  // A sanitized build wants its own runtime first; the preload comes before it.
  options.Env = {{"TERM", kTerminal},          {"LANG", "C.UTF-8"},   {"LC_ALL", "C.UTF-8"},
                 {"LD_PRELOAD", QUOR_FAULT_LIBRARY}, {"QUOR_FAULTS", faults},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  PtyProcess run(options);
  std::string key;
  {
    test::CursesPipeScreen screen(kTerminal);
    key = test::TerminfoString(c.Key);
  }
  ASSERT_FALSE(key.empty()) << c.Key;
  ASSERT_TRUE(run.ReadUntil("F1-Help", kDeadlineMs)) << run.Output();
  run.Type(key);
  ASSERT_TRUE(run.WaitExit(kDeadlineMs)) << "still running:\n" << run.Output();
  ASSERT_TRUE(WIFEXITED(run.Status())) << run.Status();
  EXPECT_EQ(WEXITSTATUS(run.Status()), c.ExitCode);
  EXPECT_NE(run.Output().find(c.Report), std::string::npos) << run.Output();
  EXPECT_EQ(test::ReadAll(path), original);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreloadedFaults,
    ::testing::Values(
        // The second page read fails: the report, before anything could be saved over page 1,
        // and on standard error the system's words as well.
        PreloadCase{"PageRead", "pread,skip=1,error=EIO,path=@", "knp", 5,
                    "Runtime error 005 at read of page 1. Input/output error."},
        // Once a key is typed, the terminal gives end-of-file, or fails for good:
        // ended as a hangup, not left spinning.
        PreloadCase{"TerminalAtEnd", "read,fd=0,skip=1,times=-1", "knp", 129, ""},
        PreloadCase{"TerminalFailing", "read,fd=0,skip=1,times=-1,error=EIO", "knp", 129, ""}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

}  // namespace
}  // namespace quor
