// SPDX-License-Identifier: MIT
// The real quor killed (SIGKILL, through the preloaded fault library) after the
// record of a save or an undo is durable and before the page is written; then
// the real quor's --history and --revert, without a terminal, as a script runs
// them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "curses_pipe_screen.h"
#include "journal_support.h"
#include "support/pty_process.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::TempDir;

constexpr int kDeadlineMs = 20000;
constexpr const char* kTerminal = "xterm";

struct Ran {
  int ExitCode = -1;
  std::string Out, Err;
};

// quor with these arguments in a UTF-8 locale, standard input from /dev/null and
// both outputs kept; with faults, the fault library preloaded with that plan.
Ran RunQuor(const TempDir& dir, const std::vector<std::string>& args, const std::string& faults = "") {
  const std::string out = dir.PathOf("stdout"), err = dir.PathOf("stderr");
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    if (!faults.empty()) {
      ::setenv("LD_PRELOAD", QUOR_FAULT_LIBRARY, 1);
      ::setenv("QUOR_FAULTS", faults.c_str(), 1);
      ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    std::vector<char*> argv{const_cast<char*>(QUOR_BINARY)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(QUOR_BINARY, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadAll(out), test::ReadAll(err)};
}

// quor editing path on a terminal of its own, with the fault library
// preloaded with that plan.
test::PtyProcess::Options OnATerminal(const std::string& path, const std::string& faults) {
  test::PtyProcess::Options options;
  options.Argv = {QUOR_BINARY, path};
  options.Env = {{"TERM", kTerminal},
                 {"LANG", "C.UTF-8"},
                 {"LC_ALL", "C.UTF-8"},
                 {"LD_PRELOAD", QUOR_FAULT_LIBRARY},
                 {"QUOR_FAULTS", faults},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  return options;
}

// A file with one save that is written: byte 0 becomes 41.
class KilledBetweenRecordAndPage : public test::JournalledFile {
 protected:
  void SetUp() override {
    test::Session first("4 1 PgDn y");
    first.Run(path);
    ASSERT_EQ(test::ReadAll(path), saved);
  }
  // The fault plan that kills quor at its first write into the file.
  std::string KilledAtTheWrite() const { return "pwrite,path=" + path + ",signal=9"; }

  const std::string saved = Saved();
};

TEST_F(KilledBetweenRecordAndPage, TheRecordIsMarkedAndRevertPassesOverIt) {
  test::PtyProcess run(OnATerminal(path, KilledAtTheWrite()));
  std::string right, pageDown;
  {
    test::CursesPipeScreen screen(kTerminal);
    right = test::TerminfoString("kcuf1");
    pageDown = test::TerminfoString("knp");
  }
  ASSERT_TRUE(run.ReadUntil("F1-Help", kDeadlineMs)) << run.Output();
  run.Type(right + "42" + pageDown);
  ASSERT_TRUE(run.ReadUntil("Save changes?", kDeadlineMs)) << run.Output();
  run.Type("y");
  ASSERT_TRUE(run.WaitExit(kDeadlineMs)) << "still running:\n" << run.Output();
  ASSERT_TRUE(WIFSIGNALED(run.Status()) && WTERMSIG(run.Status()) == SIGKILL) << run.Status();
  EXPECT_EQ(test::ReadAll(path), saved) << "nothing is lost: the page was never written";

  const Ran history = RunQuor(dir, {"--history", path});
  EXPECT_EQ(history.ExitCode, 0) << history.Err;
  EXPECT_NE(history.Out.find("  0x1: 01 \u2192 42  [not written]\n#1  "), std::string::npos) << history.Out;
  EXPECT_NE(history.Out.find("  0x0: 00 \u2192 41\n"), std::string::npos) << history.Out;

  const Ran revert = RunQuor(dir, {"--revert", path});
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  EXPECT_EQ(revert.Out.rfind("Undid #1 of ", 0), 0u) << revert.Out;
  EXPECT_EQ(test::ReadAll(path), original);

  const Ran none = RunQuor(dir, {"--revert", path});
  EXPECT_EQ(none.ExitCode, 1) << "the record that was never written counts as undone already";
  EXPECT_EQ(none.Out, "");
}

// An undo that is recorded, then killed before its page is written, has undone
// nothing: the next --revert undoes the same save.
TEST_F(KilledBetweenRecordAndPage, AnUndoKilledBeforeItsWriteUndoesNothing) {
  const Ran killed = RunQuor(dir, {"--revert", path}, KilledAtTheWrite());
  EXPECT_EQ(killed.ExitCode, -1) << "killed: " << killed.Out << killed.Err;
  EXPECT_EQ(test::ReadAll(path), saved);

  const Ran history = RunQuor(dir, {"--history", path});
  EXPECT_NE(history.Out.find("[undoes #1]  [not written]\n"), std::string::npos) << history.Out;
  EXPECT_EQ(history.Out.find("[undone by"), std::string::npos) << history.Out;

  const Ran revert = RunQuor(dir, {"--revert", path});
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  EXPECT_EQ(revert.Out.rfind("Undid #1 of ", 0), 0u) << revert.Out;
  EXPECT_EQ(test::ReadAll(path), original);
}

// A fill of three pieces killed in its second: each byte of the range holds
// its old value or its new one, and --revert puts back every old one.
TEST(KilledDuringABlockFill, RevertPutsBackEveryByte) {
  TempDir dir, state;
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string original = test::RandomBytes(11, 48u << 20);
  const std::string path = dir.Write("big.bin", original);
  // 64 writes of 256 KiB make a piece of 16 MiB: killed 36 writes into the second.
  test::PtyProcess run(OnATerminal(path, "pwrite,path=" + path + ",skip=100,signal=9"));
  std::string f6;
  {
    test::CursesPipeScreen screen(kTerminal);
    f6 = test::TerminfoString("kf6");
  }
  ASSERT_TRUE(run.ReadUntil("F1-Help", kDeadlineMs)) << run.Output();
  run.Type("\x0b" "b" + f6 + "2FFFFFF\r" "\x0b" "k" "\x0b" "f" "00\r");
  ASSERT_TRUE(run.ReadUntil("50331648 bytes 00000000-02FFFFFF? Y/N:", kDeadlineMs)) << run.Output();
  run.Type("y");
  ASSERT_TRUE(run.WaitExit(kDeadlineMs)) << "still running:\n" << run.Output();
  ASSERT_TRUE(WIFSIGNALED(run.Status()) && WTERMSIG(run.Status()) == SIGKILL) << run.Status();
  const std::string killed = test::ReadAll(path);
  ASSERT_EQ(killed.size(), original.size());
  EXPECT_EQ(killed.substr(0, 16u << 20), std::string(16u << 20, '\0')) << "the first piece was written";
  EXPECT_TRUE(killed.substr(32u << 20) == original.substr(32u << 20)) << "the third never was";

  const Ran history = RunQuor(dir, {"--history", path});
  EXPECT_EQ(history.ExitCode, 0) << history.Err;
  EXPECT_NE(history.Out.find("50331648 bytes to 0x02FFFFFF: fill with 00  [cut short]\n"), std::string::npos)
      << history.Out;
  const Ran revert = RunQuor(dir, {"--revert", path});
  EXPECT_EQ(revert.ExitCode, 0) << revert.Err;
  EXPECT_EQ(revert.Out.rfind("Undid #1 of ", 0), 0u) << revert.Out;
  EXPECT_TRUE(test::ReadAll(path) == original) << "the file is back byte for byte";
}

}  // namespace
}  // namespace quor
