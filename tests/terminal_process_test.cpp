// SPDX-License-Identifier: MIT
// The real program on a pseudo-terminal: how it ends when its terminal goes
// away or a signal arrives, what it leaves the terminal in, and the flow
// control it turns off meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>

#include "curses_pipe_screen.h"
#include "support/pty_process.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::PtyProcess;
using test::TempDir;

constexpr const char* kTerminal = "xterm-256color";
// On the screen once the editor waits for its first key.
constexpr std::string_view kEditorReady = "HEX Mode";
// Generous: a program that does not end at all is the fault looked for.
constexpr int kDeadlineMs = 10000;

PtyProcess::Options QuorOn(const std::string& file, bool controllingTerminal) {
  PtyProcess::Options options;
  options.Argv = {QUOR_BINARY, file};
  options.Env = {{"TERM", kTerminal}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LINES", ""}, {"COLUMNS", ""}};
  options.ControllingTerminal = controllingTerminal;
  return options;
}

std::string LeaveAlternateScreen() {
  test::CursesPipeScreen screen(kTerminal);
  return test::TerminfoString("rmcup");
}

// The editor is up and the first page has a change that is not saved.
void StartWithAChange(PtyProcess& run) {
  ASSERT_TRUE(run.ReadUntil(kEditorReady, kDeadlineMs)) << run.Output();
  const size_t shown = run.Output().size();
  run.Type("4");
  run.Type("1");
  // The changed byte shows as 65 in the decimal column.
  ASSERT_TRUE(run.ReadUntil("65", kDeadlineMs, shown));
}

TEST(ProgramOnATerminal, EndsAsAHangupDoesWhenItsTerminalGoesAway) {
  TempDir dir;
  const std::string bytes = test::CountingBytes(300);
  const std::string file = dir.Write("f.bin", bytes);
  // No controlling terminal, as under `setsid`: no hangup signal comes, only reads that fail.
  PtyProcess run(QuorOn(file, false));
  StartWithAChange(run);
  run.Hangup();
  ASSERT_TRUE(run.WaitExit(kDeadlineMs)) << "the program must end, not spin on the dead terminal";
  ASSERT_TRUE(WIFEXITED(run.Status())) << run.Status();
  EXPECT_EQ(WEXITSTATUS(run.Status()), 129);
  EXPECT_EQ(test::ReadAll(file), bytes) << "nothing is saved";
}

TEST(ProgramOnATerminal, SignalsThatWouldEndItRestoreTheTerminalFirst) {
  const std::string leave = LeaveAlternateScreen();
  ASSERT_FALSE(leave.empty());
  TempDir dir;
  const std::string bytes = test::CountingBytes(300);
  const std::string file = dir.Write("f.bin", bytes);
  // Only SIGINT is the break that says "^C"; SIGQUIT ends with its exit code.
  struct Case {
    int Signal;
    int ExitCode;
    bool SaysBreak;
  } cases[] = {{SIGINT, 255, true},        {SIGQUIT, 255, false},  {SIGTERM, 143, false},
               {SIGHUP, 129, false},       {SIGUSR1, 138, false},  {SIGUSR2, 128 + SIGUSR2, false},
               {SIGALRM, 142, false},      {SIGVTALRM, 128 + SIGVTALRM, false},
               {SIGTRAP, 133, false},      {SIGRTMIN + 3, 128 + SIGRTMIN + 3, false}};
  for (const Case& c : cases) {
    const int sig = c.Signal;
    SCOPED_TRACE(std::string("signal ") + std::to_string(sig));
    PtyProcess run(QuorOn(file, true));
    StartWithAChange(run);
    const size_t before = run.Output().size();
    ASSERT_EQ(::kill(run.Pid(), sig), 0);
    ASSERT_TRUE(run.WaitExit(kDeadlineMs));
    ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by the signal itself: " << run.Status();
    EXPECT_EQ(WEXITSTATUS(run.Status()), c.ExitCode);
    const size_t left = run.Output().find(leave, before);
    ASSERT_NE(left, std::string::npos) << "the alternate screen is left";
    EXPECT_EQ(run.Output().find("^C", left) != std::string::npos, c.SaysBreak) << run.Output().substr(left);
    const struct termios modes = run.Modes(), start = run.ModesAtStart();
    EXPECT_EQ(modes.c_lflag, start.c_lflag);
    EXPECT_EQ(modes.c_iflag, start.c_iflag);
    EXPECT_EQ(modes.c_oflag, start.c_oflag);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_EQ(test::ReadAll(file), bytes) << "nothing is saved";
  }
}

// Ctrl-S and Ctrl-Q are the terminal's flow control while it is cooked: raw
// mode turns that off, so that both reach the program (Ctrl-Q is the prefix
// of the places' keys) and Ctrl-S stops no output.
TEST(ProgramOnATerminal, FlowControlIsOffSoCtrlSAndCtrlQArrive) {
  TempDir dir;
  const std::string file = dir.Write("f.bin", test::CountingBytes(300));
  PtyProcess run(QuorOn(file, true));
  ASSERT_TRUE(run.ReadUntil(kEditorReady, kDeadlineMs)) << run.Output();
  EXPECT_NE(run.ModesAtStart().c_iflag & IXON, 0u) << "the terminal had flow control on";
  EXPECT_EQ(run.Modes().c_iflag & IXON, 0u) << "and the program turned it off";
  const size_t shown = run.Output().size();
  run.Type("\x13\x11g");
  ASSERT_TRUE(run.ReadUntil("Go to:", kDeadlineMs, shown)) << "Ctrl-Q G after Ctrl-S: " << run.Output().substr(shown);
  run.Type("\x1b");
  run.Type("\x11m");
  ASSERT_TRUE(run.ReadUntil("No markers are set", kDeadlineMs, shown));
  ::kill(run.Pid(), SIGTERM);
  ASSERT_TRUE(run.WaitExit(kDeadlineMs));
  EXPECT_NE(run.Modes().c_iflag & IXON, 0u) << "flow control is back on at the end";
}

}  // namespace
}  // namespace quor
