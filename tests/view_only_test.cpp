// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "screen/frame.h"
#include "support/in_child.h"
#include "support/session.h"
#include "support/temp_files.h"
#include "support/test_names.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Outcome;
using test::Session;
using test::TempDir;

// A session on a file opened with -r.
struct ViewOnly : Session {
  explicit ViewOnly(std::string_view keys) : Session(keys) { Ed.State.ReadOnly = true; }
};

struct RefusedCase {
  const char* name;
  const char* keys;  // ends on the page it began on
  int beeps;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.keys; }

class ViewOnlyRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Every key that would change a byte only beeps, so leaving the page and
// quitting ask nothing and the file keeps its bytes. A save question would
// take the y after PgDn as its answer; without one, y is refused too.
TEST_P(ViewOnlyRefuses, ChangesNothingAndAsksNothing) {
  TempDir dir;
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  ViewOnly run(std::string(GetParam().keys) + " PgDn y Ctrl-Home F10 y");
  const Outcome out = run.Run(path);
  EXPECT_FALSE(out.ScriptRanOut) << "a question was asked";
  EXPECT_FALSE(out.Stopped);
  EXPECT_EQ(run.Con.BellCount(), GetParam().beeps + 2) << "the refused keys, the y and the quit";
  EXPECT_EQ(run.Ed.State.PageBuffer, run.Ed.State.DiskPage);
  EXPECT_EQ(test::ReadAll(path), original);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewOnlyRefuses,
    ::testing::Values(RefusedCase{"hex_digits", "Right 4 1", 2}, RefusedCase{"decimal_digits", "F2 2 5 5", 3},
                      RefusedCase{"text", "F2 F2 Z", 1}, RefusedCase{"ctrl_p", "F2 F2 Ctrl-P Ctrl-A", 1},
                      RefusedCase{"undo_page", "F3", 1}, RefusedCase{"undo_cursor", "F4", 1},
                      RefusedCase{"copy_previous_input", "F9", 1}, RefusedCase{"typed_value", "Ctrl-V", 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct BrowseCase {
  const char* keys;
  int64_t offset;  // where the cursor ends
};

void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.keys; }

class ViewOnlyBrowses : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(ViewOnlyBrowses, MovesSearchesAndGoesToAsUsual) {
  TempDir dir;
  ViewOnly run(std::string(GetParam().keys) + " F10 y");
  const Outcome out = run.Run(dir.Write("f.bin", CountingBytes(1000)));
  EXPECT_FALSE(out.ScriptRanOut);
  EXPECT_FALSE(out.Stopped);
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.CurrentPage * PAGE_SIZE + s.CursorOffset, GetParam().offset) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(Keys, ViewOnlyBrowses,
                         ::testing::Values(BrowseCase{"PgDn PgDn Down Right", 265}, BrowseCase{"Ctrl-End", 999},
                                           BrowseCase{"F7 A B C Enter", 65}, BrowseCase{"F7 A B C Enter F8", 321},
                                           BrowseCase{"F5 9 0 0 Enter", 900}, BrowseCase{"F6 1 F 4 Enter", 500},
                                           BrowseCase{"End F1 Esc", 127}),
                         [](const auto& param_info) { return test::KeysName(param_info.param.keys); });

struct AccessCase {
  bool readOnly;
  std::string_view title;
  int accessMode;
  std::string_view keySummary;  // row 23 from column 3 to the frame
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << (c.readOnly ? "view only" : "editing"); }

class TitleAndAccess : public ::testing::TestWithParam<AccessCase> {};

// The screen says that the file is only viewed, and names only the keys that
// work; the descriptor itself could not write even if a command tried.
TEST_P(TitleAndAccess, FollowTheMode) {
  TempDir dir;
  // The key summary as drawn at the start, and again after a question.
  for (const char* keys : {"", "F10 n"}) {
    SCOPED_TRACE(keys);
    Session run(keys);  // stops at the key after them, with the screen as drawn
    run.Ed.State.ReadOnly = GetParam().readOnly;
    run.Run(dir.Write("f.bin", "abc"));
    EXPECT_EQ(run.Row(2, 3, 66), GetParam().title);
    EXPECT_EQ(run.Attr(40, 2), 0x78);
    EXPECT_EQ(run.Row(23, 3, 78), std::string(GetParam().keySummary) + std::string(76 - GetParam().keySummary.size(), ' '));
    EXPECT_EQ(run.Attr(3, 23), 15);
    EXPECT_EQ(::fcntl(run.Ed.File.Descriptor(), F_GETFL) & O_ACCMODE, GetParam().accessMode);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TitleAndAccess,
                         ::testing::Values(AccessCase{true, kViewOnlyTitleBar, O_RDONLY,
                                                      "F1-Help  F2-Mode  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit"},
                                           AccessCase{false, kTitleBar, O_RDWR,
                                                      "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit"}),
                         [](const auto& param_info) { return std::string(param_info.param.readOnly ? "view_only" : "editing"); });

TEST(ViewOnlyTitle, KeepsTheDesignedStartAndSaysSoPlainly) {
  EXPECT_TRUE(kViewOnlyTitleBar.starts_with("  Quorlin  -  Version 1.02  "));
  EXPECT_NE(kViewOnlyTitleBar.find("VIEW ONLY"), std::string_view::npos);
}

TEST(ViewOnly, AFilePickedInTheBrowserIsOnlyViewed) {
  TempDir dir;
  const std::string path = dir.Write("a.bin", "0123456789");
  ViewOnly run("a Enter 4 1");
  run.Run(dir.Path());
  EXPECT_EQ(run.Ed.State.FileName, path);
  EXPECT_EQ(run.Row(2, 3, 66), kViewOnlyTitleBar);
  EXPECT_EQ(run.Con.BellCount(), 2);
  EXPECT_EQ(run.Ed.State.PageBuffer, run.Ed.State.DiskPage);
  EXPECT_EQ(test::ReadAll(path), "0123456789");
}

TEST(ViewOnly, AFileThatCannotBeWrittenIsViewed) {
  TempDir dir;
  const std::string path = dir.Write("ro.bin", "data");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const auto verdict = test::InChild(test::DropRoot, [&path] {
    ViewOnly run("Ctrl-End F10 y");
    const Outcome out = run.Run(path);
    if (out.Stopped) return "stopped: " + out.Report;
    return std::string(run.Ed.State.FileSize == 4 && run.Ed.State.CursorOffset == 3 ? "" : "not viewed");
  });
  if (!verdict) GTEST_SKIP() << "could not drop privileges";
  EXPECT_EQ(*verdict, "");
}

}  // namespace
}  // namespace quor
