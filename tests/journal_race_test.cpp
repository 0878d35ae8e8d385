// SPDX-License-Identifier: MIT
// Another writer at work while a save is on its way: the look that decides the
// write comes after the record is durable, under the file's lock, so bytes
// written meanwhile are asked about and never overwritten without a word.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "curses_pipe_screen.h"
#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/fault_injection.h"
#include "support/file_locks.h"
#include "support/pty_process.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

constexpr const char* kOverwrite = "The page was changed on disk. Overwrite it? Y/N:";
constexpr const char* kChanged = "The page was changed on disk, so nothing was written.";

std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }

std::string History(const std::string& path) { return test::Ran(PrintHistory, path).Out; }

// A file of 300 zeros, and journals in a folder of the test's own.
class Race : public ::testing::Test {
 protected:
  std::string With(size_t offset, char byte) const {
    std::string bytes = zeros;
    bytes[offset] = byte;
    return bytes;
  }

  TempDir dir;
  TempDir state;
  test::ScopedEnv stateHome{"XDG_STATE_HOME", state.Path().c_str()};
  const std::string zeros = std::string(300, '\0');
  const std::string path = dir.Write("f.bin", zeros);
};

// Another program writes 0x77 at offset 100 while the record of the save is
// being written (a slow journal): the save's last look finds it.
struct Answer {
  const char* Name;
  const char* Key;
};
void PrintTo(const Answer& c, std::ostream* os) { *os << c.Name; }

class SlowJournal : public Race, public ::testing::WithParamInterface<Answer> {};

TEST_P(SlowJournal, BytesWrittenMeanwhileAreAskedAbout) {
  const bool yes = std::string(GetParam().Key) == "y";
  Session run(std::string("A A PgDn y ") + GetParam().Key);
  test::FaultPlan plan;
  bool theirs = false;
  plan.WatchWrites([&](int fd, const void*, size_t, off_t) {
    if (theirs || fd == run.Ed.File.Descriptor()) return;
    theirs = true;  // the first write into the journal
    test::WriteAt(path, 100, "\x77");
  });
  std::string asked;
  run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
  const auto out = run.Run(path);
  ASSERT_TRUE(theirs);
  EXPECT_FALSE(out.Stopped) << out.Report;
  EXPECT_EQ(asked, Line23(kOverwrite));

  const std::string history = History(path);
  EXPECT_NE(history.find("0x0: 00 -> AA  [not written]\n"), std::string::npos)
      << "the record made before the look counts as not written\n" << history;
  if (!yes) {
    EXPECT_EQ(test::ReadAll(path), With(100, '\x77')) << "their byte stays, and nothing of ours was written";
    EXPECT_EQ(run.Row(23, 3, 78), Line23(kChanged));
    EXPECT_EQ(run.Ed.State.PageBuffer[0], 0xAA) << "the edits stay";
    return;
  }
  EXPECT_EQ(test::ReadAll(path), With(0, '\xAA')) << "the page as the user left it, over their byte";
  const auto records = ReadJournal(path).Records;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Before[100], 0x77) << "what the save wrote over is what --revert puts back";
  EXPECT_NE(history.find("0x0: 00 -> AA, 0x64: 77 -> 00\n"), std::string::npos) << history;
  std::ostringstream undone, err;
  ASSERT_EQ(RevertSaves(path, 1, undone, err), 0) << err.str();
  EXPECT_EQ(test::ReadAll(path), With(100, '\x77'));
}

INSTANTIATE_TEST_SUITE_P(Answers, SlowJournal, ::testing::Values(Answer{"Yes", "y"}, Answer{"No", "n"}),
                         [](const auto& param_info) { return std::string(param_info.param.Name); });

// Another quor holds the file's lock while it writes its own page: this save
// waits for it, and then its look sees the other one's bytes.
TEST_F(Race, ASaveWaitsForTheLockAndThenSeesTheOtherWrite) {
  test::HeldLock other(path);
  ASSERT_TRUE(other.Held());
  Session run("A A PgDn y n");
  std::string asked;
  run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
  std::atomic<bool> ended = false;
  std::thread saving([&] {
    run.Run(path);
    ended = true;
  });
  const bool waited = test::WaitFor([&] { return ended || test::SomeoneWaitsToLock(path); });
  const bool waitedForTheLock = waited && !ended;
  EXPECT_EQ(test::ReadAll(path), zeros) << "nothing is written while another holds the lock";
  test::WriteAt(path, 1, "\xBB");
  other.Release();
  saving.join();
  EXPECT_TRUE(waitedForTheLock) << "the save did not wait for the lock";
  EXPECT_EQ(asked, Line23(kOverwrite));
  EXPECT_EQ(test::ReadAll(path), With(1, '\xBB')) << "the other one's byte is kept";
}

// --revert takes its turn as a save does: its record first, then the look
// under the lock, which finds what another writer did meanwhile.
TEST_F(Race, ARevertWaitsForTheLockAndThenSeesTheOtherWrite) {
  Session save("A A PgDn y");
  save.Run(path);
  ASSERT_EQ(test::ReadAll(path), With(0, '\xAA'));
  test::HeldLock other(path);
  ASSERT_TRUE(other.Held());
  std::ostringstream out, err;
  int code = -1;
  std::atomic<bool> ended = false;
  std::thread reverting([&] {
    code = RevertSaves(path, 1, out, err);
    ended = true;
  });
  const bool waited = test::WaitFor([&] { return ended || test::SomeoneWaitsToLock(path); }) && !ended;
  test::WriteAt(path, 0, "\x77");
  other.Release();
  reverting.join();
  EXPECT_TRUE(waited) << "the revert did not wait for the lock";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "quor: cannot undo #1: the bytes at 0x00000000 (0) are no longer those it wrote (another "
                       "program has changed them), so nothing was changed.\n");
  EXPECT_EQ(test::ReadAll(path), With(0, '\x77'));
  const std::string history = History(path);
  EXPECT_NE(history.find("[undoes #1]  [not written]\n"), std::string::npos) << history;
  EXPECT_EQ(history.find("[undone by"), std::string::npos) << history;
}

// Two real quor processes on one file, both answering Y: A stops at its page
// write (SIGSTOP from the fault library) with the lock held; B's save waits
// for the lock, and once A has written, B's look finds A's bytes and asks.
TEST_F(Race, TwoProcessesSavingOneFileTakeTurns) {
  constexpr int kDeadlineMs = 20000;
  std::string right, pageDown;
  {
    test::CursesPipeScreen screen("xterm");
    right = test::TerminfoString("kcuf1");
    pageDown = test::TerminfoString("knp");
  }
  const auto options = [&](bool stopsAtItsWrite) {
    test::PtyProcess::Options o;
    o.Argv = {QUOR_BINARY, path};
    o.Env = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    if (stopsAtItsWrite) {
      o.Env.push_back({"LD_PRELOAD", QUOR_FAULT_LIBRARY});
      o.Env.push_back({"QUOR_FAULTS", "pwrite,path=" + path + ",signal=" + std::to_string(SIGSTOP)});
      o.Env.push_back({"ASAN_OPTIONS", "verify_asan_link_order=0"});
    }
    return o;
  };
  const auto stopped = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    return text.find(") T ") != std::string::npos;
  };

  test::PtyProcess a(options(true));
  test::PtyProcess b(options(false));
  ASSERT_TRUE(a.ReadUntil("F1-Help", kDeadlineMs)) << a.Output();
  ASSERT_TRUE(b.ReadUntil("F1-Help", kDeadlineMs)) << b.Output();
  a.Type("AA" + pageDown);
  b.Type(right + "BB" + pageDown);
  ASSERT_TRUE(a.ReadUntil("Save changes?", kDeadlineMs)) << a.Output();
  ASSERT_TRUE(b.ReadUntil("Save changes?", kDeadlineMs)) << b.Output();
  a.Type("y");
  ASSERT_TRUE(test::WaitFor([&] { return stopped(a.Pid()); })) << "A never came to its page write";
  const size_t seen = b.Output().size();
  b.Type("y");
  EXPECT_TRUE(test::WaitFor([&] { return test::SomeoneWaitsToLock(path); })) << "B did not wait for A's lock";
  ::kill(a.Pid(), SIGCONT);
  ASSERT_TRUE(b.ReadUntil("Overwrite it?", kDeadlineMs, seen)) << "B wrote over A's bytes without asking";
  b.Type("n");
  ASSERT_TRUE(b.ReadUntil("so nothing was written", kDeadlineMs, seen)) << b.Output();
  EXPECT_EQ(test::ReadAll(path), With(0, '\xAA')) << "A's save is there, B's is not";

  const std::string history = History(path);
  EXPECT_NE(history.find("0x1: 00 -> BB  [not written]\n"), std::string::npos) << history;
  EXPECT_NE(history.find("0x0: 00 -> AA\n"), std::string::npos) << "A's save is a written one\n" << history;
}

}  // namespace
}  // namespace quor
