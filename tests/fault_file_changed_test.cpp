// SPDX-License-Identifier: MIT
// Another program cuts, deletes, replaces or rewrites the file while it is open:
// nothing is written without a word, and the user's edits are not lost either.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Session;
using test::TempDir;

// These texts are compared letter for letter with row 23, so a change of wording in the program
// has to be made here too. The ones ending in "nothing was written" belong to a refused save,
// kShrunkOnLoad to the loading of a page.
constexpr const char* kShrunk = "The file has shrunk on disk, so nothing was written.";
constexpr const char* kGone = "The file is no longer at its path, so nothing was written.";
constexpr const char* kChanged = "The page was changed on disk, so nothing was written.";
constexpr const char* kShrunkOnLoad = "The file has shrunk on disk: this page shows what is left of it.";
// What row 23 shows when there is neither a notice nor a question.
constexpr const char* kKeySummary = "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit";

// Row 23 from column 3 to the frame: the text alone, nothing left of a question.
std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }

// Gives each test its own directory and a 300-byte file. Pages hold 128 bytes: page 0 is offsets 0
// to 127, page 1 is 128 to 255, and page 2 has the last 44 bytes. Most tests edit the first byte
// of page 1, offset 128.
class OnDisk : public ::testing::Test {
 public:
  // Runs keys on the 300-byte file; `change` happens just before key number `at`.
  test::Outcome Run(Session& run, int at, const std::function<void()>& change) {
    // Keys count from 1, and the hook has to be in place before the session starts. In "PgDn 4 1
    // PgDn y", number 4 is the second PgDn: the edit is made, but the save has not been asked
    // about.
    run.Term.Before(at, change);
    return run.Run(path);
  }
  // A failed ASSERT in a helper returns from the helper only; the test is marked failed but goes
  // on.
  void Truncate(off_t size) const { ASSERT_EQ(::truncate(path.c_str(), size), 0); }
  void Delete() const { ASSERT_EQ(::unlink(path.c_str()), 0); }
  // Another file renamed over the path; the open one stays reachable as old.bin.
  void Replace() const {
    // The hard link has to come before the rename, which would otherwise remove the last name of
    // the open file and leave nothing to check.
    ASSERT_EQ(::link(path.c_str(), dir.PathOf("old.bin").c_str()), 0);
    ASSERT_EQ(::rename(dir.Write("new.bin", "another file").c_str(), path.c_str()), 0);
  }

  // Members are initialised in the order they are declared: path is made from dir and original, so
  // it must stay below both.
  TempDir dir;
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
};

struct Refusal {
  const char* Name;
  // Plain function pointers, so the lambdas in the table can't capture anything and get the
  // fixture as an argument instead.
  void (*Change)(const OnDisk&);
  const char* Notice;
  void (*CheckFiles)(const OnDisk&);
};
// Without this GoogleTest would print the struct as raw bytes when a case fails.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.Name; }

// The parameter comes through WithParamInterface because OnDisk already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class Refused : public OnDisk, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, NothingIsWrittenAndTheEditsStay) {
  const Refusal& c = GetParam();
  // Goes to page 1, types the hex digits 4 and 1 over its first byte, 0x80, then leaves the page
  // and answers Y to saving.
  Session run("PgDn 4 1 PgDn y");
  const auto out = Run(run, 4, [&] { c.Change(*this); });
  // The keys ran out while the program was still running, so the refusal neither ended it nor
  // stopped it with an error.
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(run.Row(23, 3, 78), Line23(c.Notice));
  const auto& s = run.Ed.State;
  // The refused save also calls off the move to page 2, which would have replaced the buffer
  // holding the edit.
  EXPECT_EQ(s.LoadedPage, 1);
  EXPECT_EQ(s.CurrentPage, 1);
  EXPECT_EQ(s.PageBuffer[0], 0x41);
  EXPECT_EQ(run.Attr(9, 6), 15) << "the change mark stays";
  c.CheckFiles(*this);
}

// A cut to 200 bytes leaves 72 of page 1, and offset 128, the edited byte, still exists; the save
// is refused all the same. A deleted or replaced file stays usable through its open descriptor, so
// those two cases need a look at the path itself.
INSTANTIATE_TEST_SUITE_P(
    Changes, Refused,
    ::testing::Values(
        Refusal{"Truncated", [](const OnDisk& on) { on.Truncate(0); }, kShrunk,
                [](const OnDisk& on) { EXPECT_EQ(test::SizeOf(on.path), 0); }},
        Refusal{"CutIntoThePage", [](const OnDisk& on) { on.Truncate(200); }, kShrunk,
                [](const OnDisk& on) { EXPECT_EQ(test::ReadAll(on.path), on.original.substr(0, 200)); }},
        Refusal{"Deleted", [](const OnDisk& on) { on.Delete(); }, kGone,
                [](const OnDisk& on) { EXPECT_FALSE(std::filesystem::exists(on.path)); }},
        Refusal{"Replaced", [](const OnDisk& on) { on.Replace(); }, kGone,
                [](const OnDisk& on) {
                  // Both files are checked: the edit must reach neither the newcomer at the path
                  // nor the file that was opened.
                  EXPECT_EQ(test::ReadAll(on.path), "another file");
                  EXPECT_EQ(test::ReadAll(on.dir.PathOf("old.bin")), on.original) << "the file that was open";
                }}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// After the refusal the user decides: N drops the edits, F3 undoes them, F10 quits.
struct Decision {
  const char* Name;
  const char* Keys;  // after "PgDn 4 1 PgDn y" and a truncation to 0 bytes
  // True when the keys end the program; LoadedPage and Row23 are then not checked.
  bool Ends;
  int64_t LoadedPage;
  const char* Row23;
};
void PrintTo(const Decision& c, std::ostream* os) { *os << c.Name; }

class AfterARefusal : public OnDisk, public ::testing::WithParamInterface<Decision> {};

TEST_P(AfterARefusal, TheUserDecides) {
  const Decision& c = GetParam();
  // The shared keys lead to the refusal, and the case's own keys follow with the edit still
  // pending.
  Session run(std::string("PgDn 4 1 PgDn y ") + c.Keys);
  const auto out = Run(run, 4, [&] { Truncate(0); });
  EXPECT_FALSE(out.Stopped) << out.Report;
  EXPECT_EQ(out.ScriptRanOut, !c.Ends);
  if (!c.Ends) {
    EXPECT_EQ(run.Ed.State.LoadedPage, c.LoadedPage);
    EXPECT_EQ(run.Row(23, 3, 78), Line23(c.Row23));
  }
  EXPECT_EQ(test::SizeOf(path), 0) << "nothing was ever written";
}

// After N or the undo the move to page 2 goes through, and with the file at 0 bytes that page
// loads with the short-page notice. After F3 there is no edit left, so the last PgDn needs no
// answer. A second Y meets the same cut file and is refused as before.
INSTANTIATE_TEST_SUITE_P(
    Keys, AfterARefusal,
    ::testing::Values(Decision{"NDropsTheEdits", "PgDn n", false, 2, kShrunkOnLoad},
                      Decision{"F3UndoesAndNothingIsAsked", "F3 y PgDn", false, 2, kShrunkOnLoad},
                      Decision{"YAgainIsRefusedAgain", "PgDn y", false, 1, kShrunk},
                      // A notice stays only until the next key, a move within the page included.
                      Decision{"TheNextKeyBringsBackTheKeySummary", "Right", false, 1, kKeySummary},
                      Decision{"AndAfterTheNoticeOfAShortPage", "PgDn n Down", false, 2, kKeySummary},
                      Decision{"F10Quits", "F10 y n", true, 0, ""}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(OnDisk, ARefusalOnTheWayOutKeepsTheUserInTheEditor) {
  Session run("PgDn 4 1 F10 y y");
  // Key 4 is F10 here, so the file goes after the edit and before the first question about
  // quitting.
  const auto out = Run(run, 4, [&] { Delete(); });
  EXPECT_TRUE(out.ScriptRanOut) << "the program must not end as if it had saved";
  EXPECT_EQ(run.Row(23, 3, 78), Line23(kGone));
  EXPECT_EQ(run.Ed.State.PageBuffer[0], 0x41);

  // The first session deleted the file, and the second needs it at the same path.
  dir.Write("f.bin", original);
  // The first F10 ends in a refused save and returns to the page; the second is answered with N to
  // saving, which gives up the edit and lets the program end.
  Session quits("PgDn 4 1 F10 y y F10 y n");
  const auto ended = Run(quits, 4, [&] { Delete(); });
  EXPECT_FALSE(ended.ScriptRanOut) << "F10 and N end the program";
  EXPECT_FALSE(ended.Stopped);
}

// Bytes of the page rewritten by another program: the user is asked first.
struct Rewrite {
  const char* Name;
  int64_t Offset;     // where the other program writes
  // Measured as a C string in the test, so it can't contain a zero byte.
  const char* Bytes;  // what it writes
  const char* Answer;
  bool Asked;
  // Saved without Asked means that the save went ahead with no second question.
  bool Saved;
};
void PrintTo(const Rewrite& c, std::ostream* os) { *os << c.Name; }

class Rewritten : public OnDisk, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(Rewritten, AsksBeforeOverwriting) {
  const Rewrite& c = GetParam();
  Session run(std::string("PgDn 4 1 PgDn y ") + c.Answer);
  const auto out = Run(run, 4, [&] { test::WriteAt(path, c.Offset, c.Bytes); });
  EXPECT_FALSE(out.Stopped) << out.Report;
  // One bell is for the save question, one for the overwrite question and one for the notice of a
  // refusal: 1 if nothing more is asked, 2 after a Y, 3 after N or Esc.
  EXPECT_EQ(run.Con.BellCount(), c.Asked ? (c.Saved ? 2 : 3) : 1) << "the questions and the notice";

  std::string expected = original;
  // Starts from what the other program left; if the save is refused, this is the whole expected
  // result.
  expected.replace(static_cast<size_t>(c.Offset), std::string(c.Bytes).size(), c.Bytes);
  // A save writes the whole page, not just the edited byte: foreign bytes at 128 to 255 give way
  // to the buffer's, while one at offset 10 stays.
  if (c.Saved) expected.replace(128, 128, original.substr(128, 128)).at(128) = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_EQ(run.Ed.State.LoadedPage, c.Saved ? 2 : 1);
  if (!c.Saved) {
    EXPECT_EQ(run.Row(23, 3, 78), Line23(kChanged));
  }
}

// Offset 255 is the last byte of page 1, so the comparison has to reach the page's very end. The
// bytes 80 81 at offset 128 are what the file already holds there: the content decides, not the
// fact that somebody wrote.
INSTANTIATE_TEST_SUITE_P(
    Answers, Rewritten,
    ::testing::Values(Rewrite{"YesOverwrites", 130, "\xEE\xEE", "y", true, true},
                      Rewrite{"NoKeepsTheirs", 130, "\xEE", "n", true, false},
                      Rewrite{"EscKeepsTheirs", 255, "\xEE", "Esc", true, false},
                      Rewrite{"OnAnotherPageAsksNothing", 10, "\xEE", "", false, true},
                      Rewrite{"TheSameBytesAskNothing", 128, "\x80\x81", "", false, true}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(OnDisk, TheOverwriteQuestionWaitsForItsAnswer) {
  Session run("PgDn 4 1 PgDn y");
  // Offset 200 lies in page 1. The script ends with the Y to saving, so the overwrite question is
  // still open when the screen is read.
  Run(run, 4, [&] { test::WriteAt(path, 200, "x"); });
  EXPECT_EQ(run.Row(23, 3, 50), "The page was changed on disk. Overwrite it? Y/N:");
}

// The question can stay open for minutes: what the file is when the answer comes
// decides, so a Y leads to the write only through all the looks again.
struct WhileAsked {
  const char* Name;
  void (*Change)(const OnDisk&);  // made while "Overwrite it?" waits for its answer
  const char* Row23;              // after the Y
  void (*CheckFiles)(const OnDisk&);
};
void PrintTo(const WhileAsked& c, std::ostream* os) { *os << c.Name; }

class ChangedWhileAsked : public OnDisk, public ::testing::WithParamInterface<WhileAsked> {};

TEST_P(ChangedWhileAsked, TheAnswerSendsThroughTheLooksAgain) {
  const WhileAsked& c = GetParam();
  Session run("PgDn 4 1 PgDn y y");
  // Two hooks are needed, so this goes past the fixture's Run. The change before key 4 brings up
  // the overwrite question; the one before key 6 falls between that question and its Y.
  run.Term.Before(4, [&] { test::WriteAt(path, 130, "\xEE"); });
  run.Term.Before(6, [&] { c.Change(*this); });
  const auto out = run.Run(path);
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(run.Row(23, 3, 78), Line23(c.Row23));
  EXPECT_EQ(run.Ed.State.LoadedPage, 1) << "nothing was written, so the page stays";
  EXPECT_EQ(run.Ed.State.PageBuffer[0], 0x41);
  c.CheckFiles(*this);
}

// The file after the first change alone: only offset 130 differs, and the user's 0x41 is not in
// it.
std::string TheirRewrite(const OnDisk& on) {
  std::string bytes = on.original;
  bytes[130] = '\xEE';
  return bytes;
}

// The cut to 10 bytes also removes the rewrite at 130, so a plain prefix of the original is
// expected. old.bin is linked after that rewrite and has to show it. In the last case the Y was
// given for bytes that have changed since, so it does not count for the new ones.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWhileAsked,
    ::testing::Values(
        WhileAsked{"Truncated", [](const OnDisk& on) { on.Truncate(10); }, kShrunk,
                   [](const OnDisk& on) { EXPECT_EQ(test::ReadAll(on.path), on.original.substr(0, 10)); }},
        WhileAsked{"Deleted", [](const OnDisk& on) { on.Delete(); }, kGone,
                   [](const OnDisk& on) { EXPECT_FALSE(std::filesystem::exists(on.path)); }},
        WhileAsked{"Replaced", [](const OnDisk& on) { on.Replace(); }, kGone,
                   [](const OnDisk& on) {
                     EXPECT_EQ(test::ReadAll(on.path), "another file");
                     EXPECT_EQ(test::ReadAll(on.dir.PathOf("old.bin")), TheirRewrite(on));
                   }},
        WhileAsked{"RewrittenAgain", [](const OnDisk& on) { test::WriteAt(on.path, 131, "\xDD"); },
                   "The page was changed on disk. Overwrite it? Y/N:",
                   [](const OnDisk& on) {
                     std::string bytes = TheirRewrite(on);
                     bytes[131] = '\xDD';
                     EXPECT_EQ(test::ReadAll(on.path), bytes) << "asked again, not yet answered";
                   }}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(OnDisk, BytesRewrittenAgainAreOverwrittenOnlyAfterASecondYes) {
  // The first Y is for saving, the second for the rewrite at 130, and the third for the one at 131
  // made while the second was awaited.
  Session run("PgDn 4 1 PgDn y y y");
  run.Term.Before(4, [&] { test::WriteAt(path, 130, "\xEE"); });
  run.Term.Before(6, [&] { test::WriteAt(path, 131, "\xDD"); });
  const auto out = run.Run(path);
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  // Built from the original because the page is written whole: 130 and 131 return to 0x82 and
  // 0x83, and only the user's byte differs.
  std::string expected = original;
  expected[128] = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected) << "the page as the user left it, over both rewrites";
  EXPECT_EQ(run.Ed.State.LoadedPage, 2);
  EXPECT_EQ(run.Con.BellCount(), 3) << "the save question and the overwrite question twice";
}

// A page the file no longer holds in full shows only what is left: nothing of
// the page shown before may stand in for the rest.
TEST_F(OnDisk, APageCutShortShowsOnlyWhatIsLeft) {
  Session run("PgDn");
  // The cut comes while page 0 is on screen, so page 1 is first read from the shortened file.
  Run(run, 1, [&] { Truncate(200); });
  // 200 - 128 = 72 bytes, which fill nine rows of eight: rows 6 to 14. Row 14 ends with offset
  // 199, byte C7, and rows 15 to 21 have to be blank.
  EXPECT_EQ(run.Ed.State.PageLength, 72);
  EXPECT_EQ(run.Row(14, 9, 31), "C0 C1 C2 C3 C4 C5 C6 C7");
  EXPECT_EQ(run.Row(15, 9, 31), "░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░");
  EXPECT_EQ(run.Row(21, 9, 31), "░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░");
  EXPECT_EQ(run.Row(23, 3, 78), Line23(kShrunkOnLoad));

  // Opens the file as the first session left it, at 200 bytes, and cuts it to nothing before the
  // first key.
  Session gone("PgDn PgDn");
  Run(gone, 1, [&] { Truncate(0); });
  EXPECT_EQ(gone.Ed.State.PageLength, 0);
  EXPECT_EQ(gone.Row(6, 9, 31), "░░ ░░ ░░ ░░ ░░ ░░ ░░ ░░");
}

TEST_F(OnDisk, WhatIsLeftOfAPageCanStillBeSaved) {
  Session run("PgDn 4 1 PgUp y");
  // The cut comes before page 1 is loaded, unlike in the refused cases, where the page was loaded
  // in full first. The page is known to have 72 bytes, the file still holds them all, and so the
  // save goes through.
  Run(run, 1, [&] { Truncate(200); });
  std::string expected = original.substr(0, 200);
  expected[128] = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected) << "saved in place, and the file is no longer than it is now";
}

}  // namespace
}  // namespace quor
