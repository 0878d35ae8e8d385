// SPDX-License-Identifier: MIT
// The writes of blocks (Ctrl-K F, C, R) with the promises of a save: the page's
// question first, the write's own question, the looks at the file, one journal
// entry each, which --history lists, --revert undoes whole and --patch holds;
// ESC between pieces, and a write whose undo cannot be kept.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/text.h"
#include "journal_support.h"
#include "support/key_script.h"
#include "blocks_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::GoTo;
using test::KeysIn;
using test::Line23;
using test::Printed;
using test::ReadAll;
using test::Session;
using test::Spelled;

// Bytes 16 to 47 marked; the file is the fixture's 300 counting bytes.
const std::string kMark = GoTo(16) + " Ctrl-K B " + GoTo(47) + " Ctrl-K K";
const std::string kFill = kMark + " Ctrl-K F D E Space A D Enter";

std::string FilledMarked(std::string bytes) {
  for (size_t k = 16; k <= 47; ++k) bytes[k] = k % 2 == 0 ? '\xDE' : '\xAD';
  return bytes;
}

class BlockWrites : public test::JournalledFile {
 protected:
  // Runs the keys; `question` gets row 23 as it was when key number `at` was typed.
  Session& Run(const std::string& keys, int at = 0, std::string* question = nullptr) {
    run_ = std::make_unique<Session>(keys);
    if (question != nullptr) run_->Term.Before(at, [this, question] { *question = run_->Row(23, 3, 78); });
    EXPECT_TRUE(run_->Run(path).ScriptRanOut);
    return *run_;
  }
  Printed History() const { return test::Ran(PrintHistory, path); }
  Printed Patch() const { return test::Ran(PrintPatch, path); }
  Printed Revert() const { return test::Reverted(path); }
  // The patch applied by the real xxd to a copy of the file as it was.
  std::string PatchedCopy() const {
    const std::string patch = dir.Write("patch.txt", Patch().Out);
    const std::string copy = dir.Write("copy.bin", original);
    const std::string command = "xxd -r " + patch + " " + copy;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadAll(copy);
  }

  std::unique_ptr<Session> run_;
};

// Only Y to the exact question writes.
TEST_F(BlockWrites, TheQuestionNamesTheWriteAndOnlyYWrites) {
  for (const char* answer : {"n", "Esc", "y"}) {
    SCOPED_TRACE(answer);
    std::string question;
    Session& run = Run(kFill + " " + answer, KeysIn(kFill) + 1, &question);
    EXPECT_EQ(question.rfind("Fill 32 bytes 00000010-0000002F? Y/N:", 0), 0u) << question;
    const bool yes = std::string(answer) == "y";
    EXPECT_EQ(ReadAll(path), yes ? FilledMarked(original) : original);
    EXPECT_EQ(run.Row(23, 3, 10) == "Filled: ", yes) << run.Row(23);
    if (yes) {
      EXPECT_EQ(run.Row(23, 3, 78), Line23("Filled: 32 bytes 00000010-0000002F with DE AD"));
    }
  }
  EXPECT_EQ(ReadJournal(path).Records.size(), 1u) << "only the write made is in the journal";
}

// A changed page in memory is offered for saving first: Y saves it, N drops
// it, ESC cancels the block's write too and keeps the typed byte.
TEST_F(BlockWrites, AChangedPageIsOfferedForSavingFirst) {
  struct Case {
    const char* answer;
    bool pageSaved, filled;
  } cases[] = {{"y y", true, true}, {"n y", false, true}, {"Esc", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    test::WriteAt(path, 0, original);
    const std::string keys = "Right Right Right 4 1 " + kFill;
    std::string question;
    Session& run = Run(keys + " " + c.answer, KeysIn(keys) + 1, &question);
    EXPECT_EQ(question.substr(0, 14), "Save changes? ") << question;
    std::string expected = c.filled ? FilledMarked(original) : original;
    if (c.pageSaved) expected[3] = 0x41;
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(run.Ed.State.PageBuffer[3], c.filled && !c.pageSaved ? 0x03 : 0x41)
        << "the page in memory: read again after the write, or still the typed one";
  }
}

// The checks of a save are made after the Y: a file cut or replaced meanwhile
// is not written; bytes rewritten inside the block are the ones the journal
// keeps as those from before, and the ones --revert puts back.
TEST_F(BlockWrites, TheFileIsLookedAtAfterTheQuestion) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    const char* notice;
  } cases[] = {
      {"cut", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 40), 0); },
       "The file has shrunk on disk, so nothing was written."},
      {"replaced", [](const std::string& p) { ASSERT_EQ(::rename(p.c_str(), (p + ".old").c_str()), 0); },
       "The file is no longer at its path, so nothing was written."},
      {"rewritten inside the block", [](const std::string& p) { test::WriteAt(p, 20, "\x77\x77"); }, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own for each case; the last one's is the fixture's, whose journal is looked at.
    const std::string file = c.notice != nullptr ? dir.Write("f" + std::to_string(++n) + ".bin", original) : path;
    Session run(kFill + " y");
    std::string onDisk;
    run.Term.Before(KeysIn(kFill) + 1, [&] {
      c.change(file);
      onDisk = ReadAll(file + (std::string(c.name) == "replaced" ? ".old" : ""));
    });
    ASSERT_TRUE(run.Run(file).ScriptRanOut);
    if (c.notice != nullptr) {
      EXPECT_EQ(run.Row(23, 3, 78), Line23(c.notice));
      EXPECT_EQ(ReadAll(file + (std::string(c.name) == "replaced" ? ".old" : "")), onDisk) << "nothing written";
      continue;
    }
    EXPECT_EQ(ReadAll(path), FilledMarked(original));
    ASSERT_EQ(Revert().ExitCode, 0);
    EXPECT_EQ(ReadAll(path), onDisk) << "the bytes there when the write was made are back";
  }
}

// Each kind of block write is one entry: listed with its extent, undone whole,
// and in the patch as its net change.
TEST_F(BlockWrites, EachWriteIsOneEntryThatHistoryRevertAndPatchKnow) {
  const std::string other = dir.Write("other.bin", "\x11\x22\x33\x44\x55");
  struct Case {
    const char* name;
    std::string keys;
    std::string expected;  // the file afterwards
    std::string listed;    // --history's line after the time
  } cases[] = {
      {"fill", kFill, FilledMarked(original),
       "0x00000010 (16)  32 bytes to 0x0000002F: fill with DE AD"},
      {"copy", kMark + " " + GoTo(40) + " Ctrl-K C y",
       original.substr(0, 40) + original.substr(16, 32) + original.substr(72),
       "0x00000028 (40)  32 bytes to 0x00000047: copy from 0x00000010"},
      {"read", GoTo(298 - 5 + 1) + " Ctrl-K R " + Spelled(other) + " Enter y",
       original.substr(0, 294) + "\x11\x22\x33\x44\x55" + original.substr(299),
       "0x00000126 (294)  5 bytes to 0x0000012A: read from " + other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteAt(path, 0, original);
    ::unlink(Journal().c_str());
    const std::string keys = c.keys == kFill ? c.keys + " y" : c.keys;
    Run(keys);
    ASSERT_EQ(ReadAll(path), c.expected);
    const Printed history = History();
    EXPECT_EQ(history.Out, "Saved changes to " + path + ", newest first:\n#1  TIME  " + c.listed + "\n");
    EXPECT_EQ(PatchedCopy(), c.expected);
    const Printed undo = Revert();
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err;
    EXPECT_EQ(undo.Out.rfind("Undid #1 of TIME at ", 0), 0u) << undo.Out;
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(Patch().Out, "") << "undone: nothing differs";
    EXPECT_NE(History().Out.find("[undone by #2]"), std::string::npos) << History().Out;
  }
}

// Beyond one piece the runs go to an undo file beside the journal; ESC between
// pieces stops the write there, and what was written is undone whole.
TEST_F(BlockWrites, EscBetweenPiecesStopsAndWhatWasWrittenIsUndone) {
  const size_t size = 40u << 20;  // three pieces
  const std::string big = test::RandomBytes(3, size);
  test::WriteAt(path, 0, big);
  const std::string keys = "Ctrl-K B Ctrl-End Ctrl-K K Ctrl-K F 0 0 Enter y";
  Session run(keys);
  run.Term.Before(KeysIn(keys), [&run] { run.Term.TypeAhead("Esc"); });
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const std::string after = ReadAll(path);
  ASSERT_EQ(after.size(), size);
  const size_t written = after.find_first_not_of('\0');
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, size) << "stopped before the end";
  EXPECT_EQ(after.substr(written), big.substr(written)) << "nothing beyond where it stopped";
  EXPECT_EQ(run.Row(23, 3, 78).substr(0, 9), "Stopped: ") << run.Row(23);
  EXPECT_NE(run.Row(23).find("are written; --revert undoes them."), std::string::npos) << run.Row(23);
  EXPECT_NE(History().Out.find("  [stopped after "), std::string::npos) << History().Out;
  ASSERT_EQ(Revert().ExitCode, 0);
  EXPECT_TRUE(ReadAll(path) == big) << "every byte back";
}

// A write whose undo would pass the limit asks; N writes nothing, Y writes
// without an undo, which the listing says and --revert declines.
TEST_F(BlockWrites, AWriteTooLargeToUndoAsksFirst) {
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    const std::string keys = kFill + " y";
    run_ = std::make_unique<Session>(keys + " " + answer);
    run_->Q.Saves.UndoLimit = 40;
    std::string question;
    run_->Term.Before(KeysIn(keys) + 1, [&] { question = run_->Row(23, 3, 78); });
    ASSERT_TRUE(run_->Run(path).ScriptRanOut);
    EXPECT_EQ(question.rfind("This write cannot be undone (", 0), 0u) << question;
    EXPECT_NE(question.find("). Write anyway? Y/N:"), std::string::npos) << question;
    if (std::string(answer) == "n") {
      EXPECT_EQ(ReadAll(path), original);
      EXPECT_EQ(run_->Row(23, 3, 78), Line23("The write could not be undone, so nothing was written."));
      continue;
    }
    EXPECT_EQ(ReadAll(path), FilledMarked(original));
    EXPECT_NE(History().Out.find("  [cannot be undone]\n"), std::string::npos) << History().Out;
    const Printed undo = Revert();
    EXPECT_EQ(undo.ExitCode, 1);
    EXPECT_NE(undo.Err.find("it was written without keeping its bytes from before"), std::string::npos) << undo.Err;
    EXPECT_EQ(ReadAll(path), FilledMarked(original));
  }
}

// A journal's folder without room for the undo: the question names the free space.
TEST_F(BlockWrites, AWriteWhoseUndoHasNoRoomAsksFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string big = test::RandomBytes(9, 1u << 20);
  test::WriteAt(path, 0, big);
  ASSERT_EQ(::mkdir(Folder().c_str(), 0700), 0);
  if (::mount("tmpfs", Folder().c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) GTEST_SKIP() << "cannot mount";
  const std::string keys = "Ctrl-K B Ctrl-End Ctrl-K K Ctrl-K F 0 0 Enter y";
  run_ = std::make_unique<Session>(keys + " n");
  std::string question;
  run_->Term.Before(KeysIn(keys) + 1, [&] { question = run_->Row(23, 3, 78); });
  const bool ran = run_->Run(path).ScriptRanOut;
  ::umount(Folder().c_str());
  ASSERT_TRUE(ran);
  EXPECT_EQ(question.rfind("This write cannot be undone (1.00 MiB > ", 0), 0u) << question;
  EXPECT_NE(question.find(" free). Write anyway? Y/N:"), std::string::npos) << question;
  EXPECT_TRUE(ReadAll(path) == big);
}

// A fill of five bytes over many runs, each of whose repeats begins in another
// phase: --patch gives its bytes and --revert takes them back, byte for byte.
TEST_F(BlockWrites, AFillOverManyRunsIsPatchedAndRevertedInItsPhase) {
  const std::string big = test::RandomBytes(17, (1u << 20) + 100);
  test::WriteAt(path, 0, big);
  Run(GoTo(3) + " Ctrl-K B " + GoTo((1 << 20) + 90) + " Ctrl-K K Ctrl-K F 1 0 2 0 3 0 4 0 5 0 Enter y");
  std::string filled = big;
  for (size_t k = 3; k <= (1u << 20) + 90; ++k) filled[k] = static_cast<char>(0x10 * (1 + (k - 3) % 5));
  ASSERT_TRUE(ReadAll(path) == filled);
  const std::string patch = dir.Write("patch.txt", Patch().Out);
  const std::string copy = dir.Write("copy.bin", big);
  ASSERT_EQ(std::system(("xxd -r " + patch + " " + copy).c_str()), 0);
  EXPECT_TRUE(ReadAll(copy) == filled) << "the patch";
  ASSERT_EQ(Revert().ExitCode, 0);
  EXPECT_TRUE(ReadAll(path) == big) << "the revert";
}

}  // namespace
}  // namespace quor
