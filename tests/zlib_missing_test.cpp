// SPDX-License-Identifier: MIT
// The real quor where zlib cannot be loaded: the loader finds, first on its
// path, a libz.so.1 that is no library. Nothing that needs a CRC-32 is made
// without one: a save asks whether to go on without a journal, the journal's
// commands say why they cannot read it, the sums and the patches say what is
// missing, and no byte changes unless the user agreed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "curses_pipe_screen.h"
#include "journal_support.h"
#include "patchfile_support.h"
#include "support/loop_device.h"
#include "support/pty_process.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

constexpr int kDeadlineMs = 20000;
constexpr const char* kTerminal = "xterm";
// The loader's words, run from the file's folder with LD_LIBRARY_PATH=lib.
constexpr const char* kWhy = "lib/libz.so.1: file too short";

class ZlibMissing : public test::JournalledFile {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(dir.PathOf("lib").c_str(), 0700), 0);
    dir.Write("lib/libz.so.1", "");
  }

  // quor with these arguments, in the file's folder, where the loader finds the false zlib first.
  std::vector<std::string> Quor(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"env", "-C", dir.Path(), "LD_LIBRARY_PATH=lib", "LC_ALL=C.UTF-8", QUOR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  test::PtyProcess OnATerminal() const {
    test::PtyProcess::Options options;
    options.Argv = Quor({path});
    options.Env = {{"TERM", kTerminal}, {"LANG", "C.UTF-8"}};
    return test::PtyProcess(options);
  }

  static std::string Key(const char* name) {
    test::CursesPipeScreen screen(kTerminal);
    return test::TerminfoString(name);
  }
};

// A write's record cannot be made: the question every journal failure asks,
// with the loader's words, before a page's save and before a block's fill,
// and the answer decides.
TEST_F(ZlibMissing, AWriteAsksWhetherToGoOnWithoutAJournal) {
  const std::string asked = std::string("No journal can be kept (") + kWhy + "). Save anyway? Y/N:";
  const std::string pageDown = Key("knp");
  const std::string save = "41" + pageDown, fill = "\x0b" "b" "\x0b" "k" "\x0b" "f" "41\r";
  struct Case {
    const char* Name;
    std::string Keys;
    const char* Confirm;  // the write's own question, answered Y
    const char* Answer;
    const char* Then;  // on row 23 once the answer is taken
    bool Written;
  } cases[] = {
      {"save refused", save, "Save changes?", "n", "nothing was written.", false},
      {"save", save, "Save changes?", "y", "F1-Help", true},
      {"fill", fill, "? Y/N:", "y", "1 byte 00000000-00000000 with 41", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dir.Write("f.bin", original);
    test::PtyProcess run = OnATerminal();
    ASSERT_TRUE(run.ReadUntil("F1-Help", kDeadlineMs)) << run.Output();
    run.Type(c.Keys);
    ASSERT_TRUE(run.ReadUntil(c.Confirm, kDeadlineMs)) << run.Output();
    const size_t from = run.Output().size();
    run.Type("y");
    ASSERT_TRUE(run.ReadUntil(asked, kDeadlineMs, from)) << run.Output();
    EXPECT_EQ(test::ReadAll(path), original) << "nothing is written before the answer";
    const size_t answered = run.Output().size();
    run.Type(c.Answer);
    ASSERT_TRUE(run.ReadUntil(c.Then, kDeadlineMs, answered)) << run.Output();
    run.Hangup();
    ASSERT_TRUE(run.WaitExit(kDeadlineMs)) << "still running:\n" << run.Output();
    EXPECT_EQ(test::ReadAll(path), c.Written ? Saved() : original);
    EXPECT_NE(::access(Journal().c_str(), F_OK), 0) << "no journal was made";
  }
}

// --history, --revert and --patch in each form read a journal they cannot
// check: each says why and ends with 1, and neither the file nor its journal changes.
TEST_F(ZlibMissing, TheJournalsCommandsSayWhyAndChangeNothing) {
  test::Session first("4 1 PgDn y");
  first.Run(path);
  ASSERT_EQ(test::ReadAll(path), Saved());
  const std::string journal = test::ReadAll(Journal());
  ASSERT_FALSE(journal.empty());
  const std::string said =
      "quor: the journal of " + path + " cannot be read (" + kWhy + "): " + Journal() + "\n";
  const std::vector<std::vector<std::string>> commands = {
      {"--history", path}, {"--revert", path}, {"--patch", path}, {"--patch", "--format=bps", path}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[args.size() - 2]);
    std::string output;
    EXPECT_EQ(test::RunProgram(Quor(args), output), 1);
    EXPECT_EQ(output, said);
    EXPECT_EQ(test::ReadAll(path), Saved());
    EXPECT_EQ(test::ReadAll(Journal()), journal);
  }
}

// Commands that would write: a BPS patch cannot be checked, and a write cannot
// be journalled; both are refused before any byte is written.
TEST_F(ZlibMissing, WritesWithoutTheirChecksAreRefused) {
  const patch_test::Bytes counting(original.begin(), original.end());
  dir.Write("p.bps", patch_test::BpsMaker(counting).SourceRead(10).TargetRead({0xAA}).SourceRead(289).End());
  struct Case {
    std::vector<std::string> Args;
    std::string Said;
  } cases[] = {
      {{"--apply", "p.bps", path},
       "quor: p.bps (a BPS patch) cannot be applied: zlib could not be loaded (" + std::string(kWhy) + ")"},
      {{"--set", "0x10=AA", path}, "quor: " + path + ": no journal can be kept (" + kWhy + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    std::string output;
    EXPECT_EQ(test::RunProgram(Quor(c.Args), output), 1);
    EXPECT_EQ(output, c.Said + ", so nothing was written.\n");
    EXPECT_EQ(test::ReadAll(path), original);
  }
}

// The block's sums: CRC-32 and Adler-32 are missing with the reason, and the
// digests, which libcrypto gives, are still there.
TEST_F(ZlibMissing, TheSumsSayWhichAreMissingAndWhy) {
  test::PtyProcess run = OnATerminal();
  ASSERT_TRUE(run.ReadUntil("F1-Help", kDeadlineMs)) << run.Output();
  const size_t from = run.Output().size();
  run.Type("\x0b" "b" "\x0b" "k" "\x0b" "s");
  // The row holds the first reason whole.
  ASSERT_TRUE(run.ReadUntil(std::string("CRC-32: zlib could not be loaded (") + kWhy + "); Adler-32:", kDeadlineMs,
                            from))
      << run.Output();
  // SHA-256 of the one byte 00.
  EXPECT_NE(run.Output().find("6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d", from),
            std::string::npos)
      << run.Output();
}

}  // namespace
}  // namespace quor
