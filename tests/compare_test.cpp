// SPDX-License-Identifier: MIT
// --compare through the real program: the marks in the three columns as the
// page in memory changes, row 25's tail, the title bar, Ctrl-N and Ctrl-R
// across pages with the save question, and what stops a comparison before it starts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "features/compare/difference_keys.h"
#include "support/in_child.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Outcome;
using test::Session;
using test::TempDir;

constexpr uint8_t kMarked = 0x47, kMarkedChanged = 0x4F, kCursorMarked = 0x41, kCursorMarkedChanged = 0x49;

// A session on `file` compared with `other`.
struct Compared : Session {
  Compared(std::string_view keys, const std::string& file, const std::string& other, bool readOnly = false)
      : Session(keys) {
    Ed.State.ReadOnly = readOnly;
    const std::string complaint = CompareWith(other, file);
    if (!complaint.empty()) ADD_FAILURE() << complaint;
    out = Run(file);
  }
  int64_t Offset() const { return Ed.State.CurrentPage * 128 + Ed.State.CursorOffset; }
  // The attributes of a byte's cells on the screen: hexadecimal, decimal, text.
  std::array<uint8_t, 3> Cells(int offset) const {
    const int row = offset / 8 + 6, column = offset % 8;
    return {Attr(9 + 3 * column, row), Attr(36 + 4 * column, row), Attr(70 + column, row)};
  }
  Outcome out;
};

using Looks = std::array<uint8_t, 3>;

// The decimal position on row 4, right-aligned in 9 columns.
std::string PositionField(int64_t offset) {
  const std::string digits = std::to_string(offset);
  return std::string(9 - digits.size(), ' ') + digits;
}

// One row differs at 0 (a letter), 5 (a control character) and 7 (the row's
// last byte); the cursor stands at the end of the file.
TEST(CompareMarks, EveryDifferingByteIsMarkedInAllThreeColumnsAndNothingElse) {
  TempDir dir;
  const std::string file = std::string("ABCDE\x01GH") + "IJKLMNOP" + "QRST";
  std::string other = file;
  other[0] = 'a';
  other[5] = 'f';
  other[7] = 'h';
  other += "more bytes than the file has";
  Compared run("End", dir.Write("f.bin", file), dir.Write("o.bin", other));
  ASSERT_TRUE(run.out.ScriptRanOut) << run.out.Report;
  EXPECT_EQ(run.Cells(0), (Looks{kMarked, kMarked, kMarked}));
  EXPECT_EQ(run.Cells(1), (Looks{7, 7, 7}));
  EXPECT_EQ(run.Cells(5), (Looks{kMarked, kMarked, kMarkedChanged})) << "a control character stays bright";
  EXPECT_EQ(run.Cells(7), (Looks{kMarked, kMarked, kMarked}));
  for (const int column : {11, 59, 33, 34, 35, 68, 69}) {
    EXPECT_EQ(run.Attr(column, 6), 7) << "column " << column << ": blanks and rules carry no mark";
  }
  // Past the edited file's end there is no byte to mark, whatever the other file holds.
  EXPECT_EQ(run.Row(8, 21, 32), "░░ ░░ ░░ ░░ ");
  EXPECT_EQ(run.Attr(21, 8), 7);
  EXPECT_EQ(run.Cells(19), (Looks{0x78, 1, 1})) << "the cursor, on a byte that agrees";
}

// The cursor cell keeps its look in the edit-mode column and carries the mark in the others.
TEST(CompareMarks, TheCursorCellShowsTheMarkOutsideTheEditColumn) {
  TempDir dir;
  const std::string file = "ABCDEFGH";
  const std::string path = dir.Write("f.bin", file), other = dir.Write("o.bin", "xBCDEFGH");
  const struct {
    const char* keys;
    Looks looks;
  } cases[] = {
      {"", {0x78, kCursorMarked, kCursorMarked}},
      {"F2", {kCursorMarked, 0x78, kCursorMarked}},
      {"F2 F2", {kCursorMarked, kCursorMarked, 0x78}},
      {"F2 6 6", {kCursorMarkedChanged, 0x78, kCursorMarked}},  // B, half typed: changed and still different
  };
  for (const auto& c : cases) {
    Compared run(c.keys, path, other);
    EXPECT_EQ(run.Cells(0), c.looks) << c.keys;
  }
}

// The marks follow the page in memory: typing the other file's value clears
// one, F4 and F3 bring it back, a changed byte that differs shows both marks,
// and a save leaves the marks of the bytes as now on disk.
TEST(CompareMarks, FollowThePageInMemory) {
  TempDir dir;
  const std::string file(300, 'A');
  std::string other = file;
  other[3] = 'B';
  const std::string otherPath = dir.Write("o.bin", other);
  const struct {
    const char* keys;
    Looks third, first;  // bytes 3 and 0
    const char* count;   // row 25
    bool saved;
  } cases[] = {
      {"End", {kMarked, kMarked, kMarked}, {7, 7, 7}, "  1 diff", false},
      {"Right Right Right 4 2 End", {15, 15, 7}, {7, 7, 7}, "  0 diff", false},
      {"Right Right Right 4 2 Left F4 End", {kMarked, kMarked, kMarked}, {7, 7, 7}, "  1 diff", false},
      {"Right Right Right 4 2 F3 y End", {kMarked, kMarked, kMarked}, {7, 7, 7}, "  1 diff", false},
      {"5 A End", {kMarked, kMarked, kMarked}, {kMarkedChanged, kMarkedChanged, kMarked}, "  2 diff", false},
      {"Right Right Right 4 2 PgDn y PgUp End", {7, 7, 7}, {7, 7, 7}, "  0 diff", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string path = dir.Write("f.bin", file);
    Compared run(c.keys, path, otherPath);
    EXPECT_EQ(run.Cells(3), c.third);
    EXPECT_EQ(run.Cells(0), c.first);
    EXPECT_EQ(run.Row(25, 71, 78), c.count);
    EXPECT_EQ(test::ReadAll(path) == other.substr(0, 3) + "B" + file.substr(4), c.saved);
  }
}

// Row 25 ends with the other file's byte under the cursor and the count of the
// page's differing bytes, for files of every relative length.
TEST(CompareTail, ShowsTheOtherBytesAndHowManyOfThePageDiffer) {
  TempDir dir;
  const std::string file = test::CountingBytes(200);
  std::string longer = file + "tail", shorter = file.substr(0, 150), changed = file;
  changed[130] = 'x';
  changed[140] = 'y';
  const struct {
    const char* name;
    std::string other;
    const char* keys;
    const char* tail;
  } cases[] = {
      {"equal length", changed, "PgDn", "vs 80 128    2 diff"},
      {"on a byte that differs", changed, "PgDn Right Right", "vs 78 120    2 diff"},
      {"the other file longer", longer, "PgDn", "vs 80 128    0 diff"},
      {"the other file shorter", shorter, "PgDn", "vs 80 128   50 diff"},
      {"past the other file's end", shorter, "PgDn End", "vs -- ---   50 diff"},
      {"the other file empty", "", "", "vs -- ---  128 diff"},
      {"a value half typed", changed, "F2 1 3", "vs 00   0    1 diff"},  // 13 over 0, one digit to come
      {"with the value row off", changed, "Ctrl-T Ctrl-T Ctrl-T Ctrl-T PgDn", "vs 80 128    2 diff"},
      {"with the hexadecimal view", changed, "Ctrl-T Ctrl-T PgDn", "vs 80 128    2 diff"},
      {"at a question", changed, "PgDn F5", ""},  // the value row is blank, and its tail with it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Compared run(c.keys, dir.Write("f.bin", file), dir.Write("o.bin", c.other));
    const std::string tail = c.tail;
    EXPECT_EQ(run.Row(25, 59, 80), tail.empty() ? std::string(22, ' ') : " " + tail + "  ");
    if (!tail.empty()) {
      EXPECT_EQ(run.Attr(60, 25), 7);
    }
  }
}

TEST(CompareTitle, SaysWhichFileIsComparedWithCutToFit) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "data");
  const struct {
    const char* other;
    bool readOnly;
    const char* bar;
  } cases[] = {
      {"golden.bin", false, "  Quorlin  -  Version 1.02                    against golden.bin"},
      {"golden.bin", true, "  Quorlin  -  Version 1.02        VIEW ONLY - against golden.bin"},
      {"firmware-from-the-vendor-2024.img", false, "  Quorlin  -  Version 1.02    against firmware-from~dor-2024.img"},
      {"firmware-from-the-vendor-2024.img", true, "  Quorlin  -  Version 1.02    VIEW ONLY - against firmwar~24.img"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar);
    Compared run("", path, dir.Write(c.other, "atad"), c.readOnly);
    EXPECT_EQ(run.Row(2, 3, 66), c.bar);
    EXPECT_EQ(run.Attr(40, 2), 0x78);
  }
}

// Ctrl-N and Ctrl-R through the real key loop: where they land, the position on
// row 4, and "No more differences" on row 23 until the next key.
TEST(CompareKeys, GoToTheRunsOfDifferencesAndSaySoWhenThereAreNoMore) {
  TempDir dir;
  const std::string file = test::CountingBytes(1000);
  std::string other = file;
  for (const int at : {0, 127, 128, 129, 500, 999}) other[static_cast<size_t>(at)] ^= 0x20;
  const std::string path = dir.Write("f.bin", file), otherPath = dir.Write("o.bin", other);
  const struct {
    const char* keys;
    int64_t offset;
    const char* row23;
  } cases[] = {
      {"Ctrl-N", 127, "F1-Help"},                         // from a run's first byte to the next run
      {"Ctrl-N Ctrl-N", 500, "F1-Help"},                  // 127..129 is one run across the page edge
      {"Ctrl-N Ctrl-N Ctrl-N", 999, "F1-Help"},           // the last byte
      {"Ctrl-N Ctrl-N Ctrl-N Ctrl-N", 999, "No more differences"},
      {"Ctrl-N Ctrl-N Ctrl-N Ctrl-N Left", 998, "F1-Help"},  // the next key brings the summary back
      {"Ctrl-End Ctrl-R", 500, "F1-Help"},
      {"Ctrl-End Ctrl-R Ctrl-R", 127, "F1-Help"},
      {"Ctrl-N Right Right Ctrl-R", 127, "F1-Help"},      // from inside a run to its first byte
      {"Ctrl-N Ctrl-R", 0, "F1-Help"},                    // the first byte
      {"Ctrl-R", 0, "No more differences"},
      {"Ctrl-N Ctrl-N Ctrl-O", 127, "F1-Help"},  // each is a jump Ctrl-O comes back from
      {"Ctrl-N Ctrl-N Ctrl-O Ctrl-O", 0, "F1-Help"},
      {"Ctrl-End Ctrl-R Ctrl-O", 999, "F1-Help"},
      {"Ctrl-R Ctrl-O", 0, "F1-Help"},  // where nothing moved there is nothing to go back to
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Compared run(c.keys, path, otherPath);
    ASSERT_TRUE(run.out.ScriptRanOut) << run.out.Report;
    EXPECT_EQ(run.Offset(), c.offset);
    EXPECT_EQ(run.Row(4, 58, 66), PositionField(c.offset));
    EXPECT_EQ(run.Con.BellCount(), std::string_view(c.keys) == "Ctrl-R Ctrl-O" ? 1 : 0);
    const std::string row23 = run.Row(23, 3, 76);
    if (std::string_view(c.row23) == kNoMoreDifferences) {
      EXPECT_EQ(row23, c.row23 + std::string(74 - kNoMoreDifferences.size(), ' '));
    } else {
      EXPECT_TRUE(row23.starts_with(c.row23)) << row23;
    }
  }
}

// Leaving a changed page for a difference asks the save question; ESC keeps the
// page and the cursor where they were. The page's unsaved edits count: a byte
// typed to differ is a difference, one typed to agree is none.
TEST(CompareKeys, CrossAChangedPageThroughTheSaveQuestion) {
  TempDir dir;
  const std::string file(400, '.');
  std::string other = file;
  other[300] = '!';
  const std::string otherPath = dir.Write("o.bin", other);
  const struct {
    const char* keys;
    int64_t offset;
    const char* row23;
    int saved;  // the offset of the typed A on disk afterwards, or -1
  } cases[] = {
      {"Right 4 1 Ctrl-Home Ctrl-N", 1, "F1-Help", -1},  // the typed byte differs: no page is left
      {"Right 4 1 Right Ctrl-N", 3, "Save changes? Y/N:", -1},
      {"Right 4 1 Right Ctrl-N y", 300, "F1-Help", 1},
      {"Right 4 1 Right Ctrl-N n", 300, "F1-Help", -1},
      {"Right 4 1 Right Ctrl-N Esc", 3, "F1-Help", -1},
      {"Ctrl-End 4 1 Ctrl-R y", 300, "F1-Help", 399},  // backward, from the last page
      {"Ctrl-End 4 1 Ctrl-R Esc", 399, "F1-Help", -1},
      {"F5 3 0 1 Enter Ctrl-R", 300, "F1-Help", -1},
      {"F5 3 0 0 Enter F2 F2 ! Ctrl-R", 301, "No more differences", -1},  // typed to agree
      {"F5 3 0 0 Enter F2 F2 ! Left Left Ctrl-N", 299, "No more differences", -1},
      {"F5 2 9 9 Enter Ctrl-N", 300, "F1-Help", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string path = dir.Write("f.bin", file);
    Compared run(c.keys, path, otherPath);
    ASSERT_TRUE(run.out.ScriptRanOut) << run.out.Report;
    EXPECT_EQ(run.Offset(), c.offset);
    EXPECT_TRUE(run.Row(23, 3, 76).starts_with(c.row23)) << run.Row(23);
    std::string expected = file;
    if (c.saved >= 0) expected[static_cast<size_t>(c.saved)] = 'A';
    EXPECT_EQ(test::ReadAll(path), expected);
  }
}

// What stops a comparison before the screen opens: an other file that cannot
// be opened, or one that is the edited file itself under any name.
TEST(CompareOpen, RefusesWhatCannotBeComparedWith) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "data");
  ASSERT_EQ(::link(path.c_str(), dir.PathOf("hard-link").c_str()), 0);
  ASSERT_EQ(::symlink(path.c_str(), dir.PathOf("soft-link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.PathOf("fifo").c_str(), 0600), 0);
  const std::string copy = dir.Write("copy.bin", "data");
  const std::string same = " are the same file: nothing to compare";
  const struct {
    std::string other, argument, complaint;
  } cases[] = {
      {dir.PathOf("missing"), path,
       "could not open " + dir.PathOf("missing") + " to compare with: No such file or directory"},
      {dir.Path(), path, "could not open " + dir.Path() + " to compare with: not a regular file or block device"},
      {dir.PathOf("fifo"), path,
       "could not open " + dir.PathOf("fifo") + " to compare with: not a regular file or block device"},
      {path, path, path + " and " + path + same},
      {dir.PathOf("hard-link"), path, path + " and " + dir.PathOf("hard-link") + same},
      {dir.PathOf("soft-link"), path, path + " and " + dir.PathOf("soft-link") + same},
      {copy, path, ""},
      {path, dir.PathOf("*.bin"), ""},  // a pattern: the file is known once chosen
      {path, dir.Path(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other + " with " + c.argument);
    Session run;
    EXPECT_EQ(run.CompareWith(c.other, c.argument), c.complaint);
    EXPECT_EQ(run.Q.Compare.Other() != nullptr, c.complaint.empty());
  }
}

// Permissions bite only for an ordinary user.
TEST(CompareOpen, AnUnreadableOtherFileIsRefused) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.Write("f.bin", "data"), other = dir.Write("o.bin", "data");
  ASSERT_EQ(::chmod(other.c_str(), 0200), 0);
  const auto verdict = test::InChild(test::DropRoot, [&] {
    Session run;
    const std::string complaint = run.CompareWith(other, path);
    return complaint == "could not open " + other + " to compare with: Permission denied" ? "" : complaint;
  });
  if (!verdict) GTEST_SKIP() << "could not drop privileges";
  EXPECT_EQ(*verdict, "");
}

// A file chosen in the browser, or given by a name that was not looked at
// before, is checked once it is open: the same file stops the run with exit code 1.
TEST(CompareOpen, TheSameFileFoundOnceOpenStopsTheRun) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "data");
  Session run("F10 y");
  ASSERT_EQ(run.CompareWith(path), "");
  const Outcome out = run.Run(dir.PathOf("./f.bin"));
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.ExitCode, 1);
  const std::string said = dir.PathOf("f.bin") + " and " + path + " are the same file: nothing to compare";
  EXPECT_EQ(out.Report, said.substr(0, 80));
  EXPECT_EQ(out.Detail, said);
  EXPECT_EQ(run.Con.BellCount(), 1);
}

// With -r the marks and the keys work as ever; nothing can change, so nothing asks.
TEST(CompareViewOnly, MarksAndWalksWithoutChangingAByte) {
  TempDir dir;
  const std::string file = test::CountingBytes(600);
  std::string other = file;
  other[450] = 'x';
  const std::string path = dir.Write("f.bin", file);
  Compared run("4 1 Ctrl-N", path, dir.Write("o.bin", other), true);
  EXPECT_EQ(run.Offset(), 450);
  EXPECT_EQ(run.Con.BellCount(), 2) << "both typed digits are refused";
  EXPECT_EQ(run.Cells(450 - 384), (Looks{0x78, kCursorMarked, kCursorMarked}));
  EXPECT_EQ(run.Row(25, 60, 78), "vs 78 120    1 diff");
  EXPECT_EQ(test::ReadAll(path), file);
}

}  // namespace
}  // namespace quor
