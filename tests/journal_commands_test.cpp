// SPDX-License-Identifier: MIT
// --history, --revert and --patch on the journal of a file saved in the real
// editor: two pages, one of them saved twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "editor/journal_command.h"
#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/fault_injection.h"
#include "support/in_directory.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Printed;
using test::WithoutTimes;
using test::Session;
using test::TempDir;

// Checks the history, revert and patch commands against journals that real editor sessions have
// written. SetUp makes three saves through the editor, and the tests then run a command, often
// after tampering with the file or the journal, and compare its output and exit code with what is
// left on disk. A revert is itself appended to the journal, so the order of calls within a test
// decides the record numbers and what is left to undo. The tests without this fixture point
// XDG_STATE_HOME at a directory of their own before the editor or a command runs.
class SavedChanges : public test::JournalledFile {
 protected:
  // Three saves: bytes 0 and 1 of page 0; byte 130 of page 1; bytes 1 and 10 of page 0 again.
  void SetUp() override {
    // Leaving a changed page and answering y saves it, so each script ends with a page key and y.
    // In the second, PgDn goes to 128 and two Rights reach 130. In the third, F5 with 10 jumps to
    // byte 10. The order fixes the record numbers #1 to #3.
    for (const char* keys : {"4 1 4 2 PgDn y", "PgDn Right Right 4 3 PgUp y", "Right 5 A F5 1 0 Enter 5 1 PgDn y"}) {
      Session run(keys);
      run.Run(path);
    }
    // A fatal failure in SetUp keeps the test body from running on a file that is not in the
    // expected state.
    ASSERT_EQ(test::ReadAll(path), Patched());
  }
  static std::string Patched() {
    std::string bytes = CountingBytes(300);
    bytes[0] = 0x41;
    // Byte 1 was saved twice, first as 42 and then as 5A, so the later value stands.
    bytes[1] = 0x5A;
    bytes[10] = 0x51;
    bytes[130] = 0x43;
    return bytes;
  }

  Printed History() const { return test::Ran(PrintHistory, path); }
  Printed Patch() const { return test::Ran(PrintPatch, path); }
  Printed Revert(int count = 1) const { return test::Reverted(path, count); }
  // The patch applied by the real xxd to a copy of the file as it was.
  std::string PatchedCopy() const {
    const std::string patch = dir.Write("patch.txt", Patch().Out);
    const std::string copy = dir.Write("copy.bin", original);
    // With an output file named, xxd -r writes into it at the given offsets and does not truncate
    // it, so the copy has to hold the original bytes beforehand.
    const std::string command = "xxd -r " + patch + " " + copy;
    // EXPECT and not ASSERT, since the fatal form cannot be used in a function that returns a
    // value.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::ReadAll(copy);
  }
};

TEST_F(SavedChanges, HistoryListsEachSaveNewestFirst) {
  const Printed p = History();
  EXPECT_EQ(p.ExitCode, 0);
  EXPECT_EQ(p.Err, "");
  // Bytes that lie side by side share one entry, as 0 and 1 do in #1, while 1 and 10 in #3 get one
  // each. The old value shown is the one just before that save, so #3 starts from 42 and not from
  // the original 01.
  EXPECT_EQ(p.Out, "Saved changes to " + path + ", newest first:\n"
                   "#3  TIME  0x00000000 (0)  0x1: 42 -> 5A, 0xA: 0A -> 51\n"
                   "#2  TIME  0x00000080 (128)  0x82: 82 -> 43\n"
                   "#1  TIME  0x00000000 (0)  0x0: 00 01 -> 41 42\n");
}

TEST_F(SavedChanges, HistoryDrawsTheArrowInAUtf8Locale) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  const Printed p = History();
  // The locale belongs to the whole process, so it is set back before the check, and the tests
  // that expect "->" are not affected.
  std::setlocale(LC_ALL, "C");
  EXPECT_NE(p.Out.find("0x82: 82 \u2192 43\n"), std::string::npos) << p.Out;
}

TEST_F(SavedChanges, RevertUndoesTheNewestSaveAndRecordsTheUndo) {
  const Printed p = Revert();
  EXPECT_EQ(p.ExitCode, 0) << p.Err;
  EXPECT_EQ(p.Out, "Undid #3 of TIME at 0x00000000 (0): 0x1: 5A -> 42, 0xA: 51 -> 0A (journalled as #4)\n");
  // Undoing #3 brings back what was there before that save, not the original file: byte 1 returns
  // to the 42 of #1, and bytes 0 and 130 keep their saved values.
  std::string expected = Patched();
  expected[1] = 0x42;
  expected[10] = 0x0A;
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_EQ(History().Out, "Saved changes to " + path + ", newest first:\n"
                           "#4  TIME  0x00000000 (0)  0x1: 5A -> 42, 0xA: 51 -> 0A  [undoes #3]\n"
                           "#3  TIME  0x00000000 (0)  0x1: 42 -> 5A, 0xA: 0A -> 51  [undone by #4]\n"
                           "#2  TIME  0x00000080 (128)  0x82: 82 -> 43\n"
                           "#1  TIME  0x00000000 (0)  0x0: 00 01 -> 41 42\n");

  // The next one undoes the save before it, in turn.
  const Printed two = Revert(2);
  EXPECT_EQ(two.ExitCode, 0) << two.Err;
  EXPECT_EQ(two.Out, "Undid #2 of TIME at 0x00000080 (128): 0x82: 43 -> 82 (journalled as #5)\n"
                     "Undid #1 of TIME at 0x00000000 (0): 0x0: 41 42 -> 00 01 (journalled as #6)\n");
  EXPECT_EQ(test::ReadAll(path), original);

  const Printed none = Revert();
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(none.Err, "quor: no save of " + path + " is left to undo.\n");
  EXPECT_EQ(test::ReadAll(path), original);
}

// --revert=N is all or nothing: with fewer saves left than asked for, none is undone.
TEST_F(SavedChanges, RevertOfMoreThanThereAreUndoesNoneAndSaysHowManyAreLeft) {
  const Printed p = Revert(5);
  EXPECT_EQ(p.ExitCode, 1);
  EXPECT_EQ(p.Out, "");
  EXPECT_EQ(p.Err, "quor: only 3 saves of " + path + " are left to undo, not 5, so nothing was changed.\n");
  EXPECT_EQ(test::ReadAll(path), Patched());
  EXPECT_EQ(ReadJournal(path).Records.size(), 3u) << "no undo was recorded";

  // Two of the three saves are undone here, which leaves #1 alone. Asking for two again is then
  // refused, with the singular wording.
  ASSERT_EQ(Revert(2).ExitCode, 0);
  EXPECT_EQ(Revert(2).Err, "quor: only 1 save of " + path + " is left to undo, not 2, so nothing was changed.\n");
}

// Another program has changed what a save wrote: the revert says which save's
// bytes changed, and changes nothing, neither in the file nor in the journal,
// also when that save is not the first of those asked for.
struct Refusal {
  const char* Name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*Change)(const std::string& path);
  int Count;
  // The save that the message has to name, which is not the newest one when a later step of the
  // revert is refused.
  const char* Which;
  const char* Why;
};
// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.Name; }

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class RevertRefused : public SavedChanges, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RevertRefused, ChangesNothingAndExitsOne) {
  const Refusal& c = GetParam();
  c.Change(path);
  // Taken after the change, so the comparison below shows that the revert added nothing to what
  // the other program did.
  const std::string before = test::ReadAll(path);
  const size_t records = ReadJournal(path).Records.size();
  const Printed p = Revert(c.Count);
  EXPECT_EQ(p.ExitCode, 1);
  EXPECT_EQ(p.Out, "");
  EXPECT_EQ(p.Err, std::string("quor: cannot undo ") + c.Which + ": " + c.Why + ", so nothing was changed.\n");
  EXPECT_EQ(ReadJournal(path).Records.size(), records);
  EXPECT_EQ(test::ReadAll(path), before);
}

// Save #2 altered only byte 130, yet a change at 131 blocks its undo: the whole page is compared,
// not just the bytes that differ. A file cut to 100 bytes no longer covers page 0. Cut to 200 it
// still does, so #3 would pass, but page 1 needs bytes 128 to 255 and #2 is refused.
INSTANTIATE_TEST_SUITE_P(
    Changes, RevertRefused,
    ::testing::Values(
        Refusal{"BytesChanged", [](const std::string& p) { test::WriteAt(p, 10, "\xEE"); }, 1, "#3",
                "the bytes at 0x00000000 (0) are no longer those it wrote (another program has changed them)"},
        Refusal{"BytesOfTheSecondChanged", [](const std::string& p) { test::WriteAt(p, 131, "\xEE"); }, 3, "#2",
                "the bytes at 0x00000080 (128) are no longer those it wrote (another program has changed them)"},
        Refusal{"Shrunk", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 100), 0); }, 1, "#3",
                "the file no longer covers the page"},
        Refusal{"ShrunkUnderTheThird", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 200), 0); }, 3,
                "#2", "the file no longer covers the page"}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(SavedChanges, PatchIsTheNetChangeAndXxdAppliesIt) {
  const Printed p = Patch();
  EXPECT_EQ(p.ExitCode, 0);
  EXPECT_EQ(p.Err, "");
  // Byte 0 comes from #1 and byte 1 from #3, but they are adjacent and share a line. The 42 that
  // byte 1 held in between does not appear.
  EXPECT_EQ(p.Out, "00000000: 415a\n0000000a: 51\n00000082: 43\n");
  EXPECT_EQ(PatchedCopy(), Patched());

  ASSERT_EQ(Revert().ExitCode, 0);
  EXPECT_EQ(Patch().Out, "00000000: 4142\n00000082: 43\n") << "an undone save is no longer in it";
  EXPECT_EQ(PatchedCopy(), test::ReadAll(path));

  ASSERT_EQ(Revert(2).ExitCode, 0);
  EXPECT_EQ(Patch().Out, "") << "everything undone: nothing differs";
}

TEST_F(SavedChanges, PatchOfAWholePageIsInLinesOfSixteen) {
  std::string keys;
  for (int k = 0; k < 128; ++k) keys += "F F ";
  Session run("PgDn PgDn " + keys);  // the last page, 44 bytes: the typing stays on its last
  // These keys have to be queued before Run. They leave the last page and confirm its save.
  run.Term.Type("Ctrl-Home y");
  run.Run(path);
  const std::string lines = Patch().Out;
  // Fatal, because substr throws when it is given npos.
  ASSERT_NE(lines.find("00000100:"), std::string::npos) << lines;
  // The patch also holds the lines of pages 0 and 1, so the comparison starts at the last page.
  // Its 44 bytes make two lines of 16 and one of 12.
  EXPECT_EQ(lines.substr(lines.find("00000100:")),
            "00000100: ffff ffff ffff ffff ffff ffff ffff ffff\n"
            "00000110: ffff ffff ffff ffff ffff ffff ffff ffff\n"
            "00000120: ffff ffff ffff ffff ffff ffff\n");
  EXPECT_EQ(PatchedCopy(), test::ReadAll(path));
  EXPECT_EQ(test::SizeOf(dir.PathOf("copy.bin")), 300);
}

// A record whose page write never happened (here the write failed; a kill
// between the two writes leaves the same) is marked, and passed over.
TEST_F(SavedChanges, ARecordWhosePageWasNeverWrittenIsMarkedAndPassedOver) {
  {
    // The fault is tied to the path of the edited file, so the journal record is still written
    // while the page write fails. The braces end the plan before the revert below, which has to
    // write to that same path.
    test::FaultPlan plan({test::Fault::Failing(test::Call::kPwrite, EIO).At(path)});
    Session run("PgDn 9 9 PgUp y");
    ASSERT_TRUE(run.Run(path).Stopped);
  }
  const std::string history = History().Out;
  EXPECT_NE(history.find("#4  TIME  0x00000080 (128)  0x80: 80 -> 99  [not written]\n"), std::string::npos)
      << history;
  EXPECT_EQ(Patch().Out, "00000000: 415a\n0000000a: 51\n00000082: 43\n") << "what was never written is not in it";
  const Printed p = Revert();
  EXPECT_EQ(p.ExitCode, 0) << p.Err;
  // rfind with position 0 tests for a prefix: the newest record, #4, was skipped and #3 undone.
  EXPECT_EQ(p.Out.rfind("Undid #3 ", 0), 0u) << p.Out;
}

// A save that was written stays a written save when another program later
// puts the old bytes back: the mark made after the write says so.
TEST(WrittenSave, StaysWrittenWhenAnotherProgramPutsTheOldBytesBack) {
  TempDir dir;
  TempDir state;
  // Without this the session would put its journal in the state directory of whoever runs the
  // tests.
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  Session run("4 1 PgDn y");
  run.Run(path);
  // Built with a count, because a "\0" literal would convert to an empty string and write nothing.
  test::WriteAt(path, 0, std::string(1, '\0'));
  const Printed history = test::Ran(PrintHistory, path);
  // The page again equals what it was before the save, yet the line carries no "[not written]"
  // mark.
  EXPECT_EQ(history.Out, "Saved changes to " + path + ", newest first:\n#1  TIME  0x00000000 (0)  0x0: 00 -> 41\n");
  const Printed revert = test::Reverted(path);
  EXPECT_EQ(revert.ExitCode, 1);
  EXPECT_EQ(revert.Err, "quor: cannot undo #1: the bytes at 0x00000000 (0) are no longer those it wrote (another "
                        "program has changed them), so nothing was changed.\n");
  // The file equals the original through the write above, not through the refused revert.
  EXPECT_EQ(test::ReadAll(path), original);
}

TEST(NoJournal, EachCommandSaysSo) {
  TempDir dir;
  TempDir state;
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string path = dir.Write("f.bin", "abc");
  std::ostringstream out, err, patch, patchErr, revert, revertErr;
  EXPECT_EQ(PrintHistory(path, out, err), 0);
  EXPECT_EQ(out.str(), "No saves of " + path + " are recorded (saves made without a journal are not listed).\n");
  EXPECT_EQ(PrintPatch(path, patch, patchErr), 0);
  // The notice goes to the error stream, so the patch output stays empty and can be piped on.
  // Having nothing to list or patch exits 0, while having nothing to undo exits 1.
  EXPECT_EQ(patch.str(), "") << "an empty patch, fit for xxd -r";
  EXPECT_EQ(patchErr.str(), "quor: " + path + " has no journal: the patch is empty.\n");
  EXPECT_EQ(RevertSaves(path, 1, revert, revertErr), 1);
  EXPECT_EQ(revertErr.str(), "quor: " + path + " has no journal: no save to undo.\n");
  EXPECT_EQ(test::ReadAll(path), "abc");
}

TEST_F(SavedChanges, AJournalThatIsALinkIsNotRead) {
  const std::string journal = state.Path() + "/quorlin/" + JournalName(path);
  ASSERT_EQ(::rename(journal.c_str(), dir.PathOf("moved").c_str()), 0);
  // The link leads to the intact journal, so the refusal comes from the link itself and not from
  // the contents.
  ASSERT_EQ(::symlink(dir.PathOf("moved").c_str(), journal.c_str()), 0);
  for (const auto command : {PrintHistory, PrintPatch}) {
    std::ostringstream out, err;
    EXPECT_EQ(command(path, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "quor: the journal of " + path + " cannot be read (journal is a symbolic link): " + journal + "\n");
  }
  EXPECT_EQ(Revert().ExitCode, 1);
  EXPECT_EQ(test::ReadAll(path), Patched());
}

// The journal belongs to the path the editor opens, whatever name it was given by.
TEST_F(SavedChanges, ARelativeNameFindsTheEditorsJournal) {
  // The directory has to exist for "./sub/../f.bin" to resolve to the file.
  ASSERT_EQ(::mkdir(dir.PathOf("sub").c_str(), 0700), 0);
  test::InDirectory here(dir.Path());
  Session run("PgDn PgDn 7 7 PgUp y");
  run.Run("./sub/../f.bin");
  CommandLine line;
  line.Do = CommandLine::Action::kHistory;
  line.Argument = "f.bin";
  std::ostringstream out, err;
  EXPECT_EQ(RunJournalCommand(line, out, err), 0);
  // The command is called directly here, so the times have to be replaced before the comparison.
  // Cutting at #3 leaves the heading and the new record #4.
  const std::string history = WithoutTimes(out.str());
  EXPECT_EQ(history.substr(0, history.find("#3")), "Saved changes to " + path + ", newest first:\n"
                                                   "#4  TIME  0x00000100 (256)  0x100: 00 -> 77\n");
}

}  // namespace
}  // namespace quor
