// SPDX-License-Identifier: MIT
// Ctrl-Q M: the markers in a window over the grid; Up, Down, Home and End
// choose, Enter goes, Del removes after asking, ESC closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "markers_support.h"

namespace quor {
namespace {

using test::Line23;
using test::Session;

// Drives the marker window by keys and reads the result off the screen. SetUp stores three markers
// before each test, so a Session finds them on opening and Ctrl-Q M lists them from row 8 down,
// under the heading on row 7. Tests then compare whole lines, the attribute of the chosen line,
// the cursor after the window closes, and the store after a removal. This constant is the
// attribute the chosen line is expected to have across its full width.
constexpr uint8_t kChosen = 0x70;

class MarkerWindow : public test::MarkedFile {
 protected:
  // Markers 1 at 0x0A, 4 at 0xC8 and 7 at 0x32, kept as another run left them.
  void SetUp() override {
    Keep(1, 0x0A, "ten");
    Keep(4, 0xC8, "two hundred");
    // Marker 7 lies before marker 4 in the file, so a list ordered by offset would differ from the
    // expected one, which is ordered by number.
    Keep(7, 0x32, "");
  }
  void Keep(int n, int64_t offset, const std::string& note) const {
    MarkerSet stored;
    ASSERT_FALSE(StoreMarker(Key(), n, Marker{offset, note}, stored));
  }
  // A page holds 128 bytes: offset 0xC8, or 200, is page 1 with the cursor at 72.
  static int64_t Cursor(const Session& run) { return run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset; }
  // The window's line of the marker on screen row `row`, from column 2.
  static std::string Line(const Session& run, int row) { return run.Row(row, 2, 78); }
};

// Columns 2 to 78 make 77 characters, the width of the text between the frame's sides.
std::string Padded(std::string text) {
  text.resize(77, ' ');
  return text;
}

TEST_F(MarkerWindow, ListsEveryMarkerWithItsOffsetBytesAndNote) {
  Session run("Right Ctrl-Q M");
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(Line(run, 7), Padded(" #  offset    decimal  bytes                    note"));
  EXPECT_EQ(Line(run, 8), Padded(" 1  0000000A       10  0A 0B 0C 0D 0E 0F 10 11  ten"));
  EXPECT_EQ(Line(run, 9), Padded(" 4  000000C8      200  C8 C9 CA CB CC CD CE CF  two hundred"));
  EXPECT_EQ(Line(run, 10), Padded(" 7  00000032       50  32 33 34 35 36 37 38 39"));
  EXPECT_EQ(Line(run, 11), Padded(""));
  EXPECT_EQ(Line(run, 21), Padded("   Up/Down: choose   Enter: go to   Del: remove   ESC: close"));
  for (int column = 2; column <= 78; ++column) {
    EXPECT_EQ(run.Attr(column, 8), kChosen) << "the first marker is chosen, across the window: " << column;
    EXPECT_EQ(run.Attr(column, 9), 7) << column;
  }
  EXPECT_EQ(run.Row(23, 3, 78), Line23("Marker 1: ten")) << "row 23 shows the chosen marker's whole note";
  EXPECT_EQ(run.Row(25), std::string(80, ' ')) << "the value row is blank while the window is shown";
  EXPECT_EQ(run.Row(6, 1, 1), "│") << "the frame stays";
}

TEST_F(MarkerWindow, TheArrowsChooseAndEnterGoesThere) {
  // The choice stops at both ends and does not wrap: a third Down stays on marker 7 and Up stays
  // on marker 1. A key without a meaning here changes nothing, and Esc leaves the cursor on byte
  // 1, where Right had put it.
  struct Case {
    const char* keys;
    int64_t cursor;
  } cases[] = {
      {"Enter", 0x0A},          {"Down Enter", 0xC8},       {"Down Down Enter", 0x32},
      {"Down Down Down Enter", 0x32}, {"Up Enter", 0x0A},  {"End Enter", 0x32},
      {"End Home Enter", 0x0A}, {"Down Up Enter", 0x0A},    {"x Enter", 0x0A},
      {"Esc", 1},               {"Down Esc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session run(std::string("Right Ctrl-Q M ") + c.keys);
    ASSERT_TRUE(Ran(run));
    EXPECT_EQ(Cursor(run), c.cursor);
    EXPECT_EQ(run.Row(6, 1, 7), "│ 00 │ ") << "the page is back";
  }
  Session back("Right Ctrl-Q M Down Enter Ctrl-O");
  ASSERT_TRUE(Ran(back));
  EXPECT_EQ(Cursor(back), 1) << "Ctrl-O comes back";
}

TEST_F(MarkerWindow, DelAsksFirstAndRemovesTheChosenOne) {
  struct Case {
    const char* keys;
    bool removed;
  } cases[] = {{"Down Del y", true}, {"Down Del Y", true}, {"Down Del n", false}, {"Down Del Esc", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Stored again in each round, because the round before may have removed it.
    Keep(4, 0xC8, "two hundred");
    Session run(std::string("Ctrl-Q M ") + c.keys);
    std::string asked;
    // The fifth key is the answer, after Ctrl-Q, M, Down and Del, so the question is read while it
    // still waits.
    run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
    ASSERT_TRUE(Ran(run));
    EXPECT_EQ(asked, Line23("Remove marker 4? Y/N:"));
    EXPECT_EQ(Stored()[4].has_value(), !c.removed);
    EXPECT_TRUE(Stored()[1] && Stored()[7]) << "the others stay";
    // The window stays, with the next marker chosen where one was removed.
    EXPECT_EQ(Line(run, 9).substr(0, 2), c.removed ? " 7" : " 4");
    EXPECT_EQ(run.Attr(2, 9), kChosen);
  }
}

TEST_F(MarkerWindow, RemovingTheLastOneClosesIt) {
  // No arrow key is needed: each removal leaves the next marker chosen, so the three rounds take
  // 1, 4 and 7.
  Session run("Ctrl-Q M Del y Del y Del y");
  ASSERT_TRUE(Ran(run));
  for (int n = 0; n < kMarkerCount; ++n) EXPECT_FALSE(Stored()[static_cast<size_t>(n)]) << n;
  EXPECT_EQ(run.Row(6, 1, 7), "│ 00 │ ") << "the page is back";
  Session none("Ctrl-Q M");
  ASSERT_TRUE(Ran(none));
  EXPECT_EQ(none.Row(23, 3, 76), test::Words23("No markers are set: Ctrl-K 0-9 sets one"));
  EXPECT_EQ(none.Con.BellCount(), 1);
}

TEST_F(MarkerWindow, OnePastTheEndIsListedAsSuchAndNotGoneTo) {
  // Cut to 201 bytes, the file's last offset is 0xC8, so marker 4 has a single byte left and
  // marker 9 at 0x100 has none.
  ASSERT_EQ(::truncate(path.c_str(), 0xC9), 0);
  Keep(9, 0x100, "gone");
  Session run("Right Ctrl-Q M Down");
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(Line(run, 9), Padded(" 4  000000C8      200  C8                       two hundred"))
      << "one byte is left there";
  EXPECT_EQ(Line(run, 11), Padded(" 9  00000100      256  past the end             gone"));
  // End chooses marker 9, the one past the end. The closing Esc is needed because the refused
  // Enter leaves the window open.
  Session enter("Right Ctrl-Q M End Enter Esc");
  ASSERT_TRUE(Ran(enter));
  EXPECT_EQ(Cursor(enter), 1);
  EXPECT_EQ(enter.Con.BellCount(), 1) << "Enter beeps and the window stays until ESC";
}

TEST_F(MarkerWindow, ShowsANotesControlCodesAsTypedTextDoes) {
  Keep(1, 0x0A, "a\x01z");
  Session run("Ctrl-Q M");
  ASSERT_TRUE(Ran(run));
  // The first 51 characters reach up to the note's end. The note starts at column 50, so code 1,
  // drawn as the letter 64 above it, is at column 51.
  EXPECT_EQ(Line(run, 8).substr(0, 51), " 1  0000000A       10  0A 0B 0C 0D 0E 0F 10 11  aAz");
  EXPECT_EQ(run.Attr(50, 8), kChosen);
  EXPECT_EQ(run.Attr(51, 8), kChosen | 8) << "the code shows as A, in an attribute of its own";
  EXPECT_EQ(run.Code(51, 8), 'A');
}

}  // namespace
}  // namespace quor
