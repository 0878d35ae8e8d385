// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "screen/help_text.h"
#include "screen/help_window.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Session;
using test::TempDir;

// The later pages as they show, one text per window row.
constexpr std::string_view kSecondPage[16] = {
    "",
    "   Shift-F7      : search for hex bytes, as 7F 45 4C 46",
    "                   ?? for any byte, as 4D 5A ?? ?? 50 45",
    "   Shift-F8      : search backward for the same text",
    "   Alt-1..Alt-0  : F1..F10, for terminals that keep them",
    "   Ctrl-C        : end at once, saving nothing",
    "   Ctrl-O        : back to before the last jump (16 back)",
    "",
    "   Ctrl-K 0-9    : set marker 0-9 here, with a note",
    "   Ctrl-Q 0-9    : go to marker 0-9",
    "   Ctrl-Q M      : the markers: Enter goes, Del removes",
    "   Ctrl-Q G      : go to 0x100, +16, end-0x1FF, m3+0x10,",
    "                   2048s (sector 2048), and sums of these",
    "   Ctrl-G        : go to the offset stored at the cursor",
    "",
    "   F1: the next page; any other key closes",
};
// Sixteen entries, one for each window row. Each blank line before the last two rows begins a new
// group of keys, and the hint has the last row to itself.
constexpr std::string_view kThirdPage[16] = {
    "",
    "   Ctrl-Q A      : replace a text by one as long, asking",
    "                   Y/N/A(ll)/ESC at each match from here",
    "   Ctrl-Q H      : the same for hex bytes; ?? is any byte,",
    "                   in With hex it keeps the byte found",
    "   Ctrl-L        : repeat the last replace from the cursor",
    "   Ctrl-Q L      : list every match of the last search",
    "",
    "   Ctrl-T        : value row: 8-32 bit, 64 bit, hex in 16,",
    "                   32 and 64 bit, float, off",
    "   Ctrl-E        : byte order: little-endian, big-endian",
    "   Ctrl-V        : type a value, as u32 0x1234 or f64 -0.1",
    "                   or a block's sum, as u32 crc32",
    "   Value types: u8 i8 u16 i16 u32 i32 u64 i64 f32 f64",
    "",
    "   F1: the next page; any other key closes",
};
// The groups end at the twelfth row; the three empty lines keep the hint on the sixteenth. Being
// the last page, it names the first page as the next one.
constexpr std::string_view kFourthPage[16] = {
    "",
    "   Ctrl-K B/K    : the block begins/ends at the cursor",
    "   Ctrl-K H      : hide the block, or show it again",
    "   Ctrl-K C      : copy the block over the bytes from",
    "                   the cursor",
    "   Ctrl-K W      : write the block to a file",
    "   Ctrl-K R      : read a file over the bytes from the",
    "                   cursor",
    "   Ctrl-K F      : fill the block with hex bytes, as DE AD",
    "   Ctrl-K S      : the block's sums, CRC-32 to SHA-256",
    "",
    "   Ctrl-N/Ctrl-R : with -c, next/previous difference",
    "", "", "",
    "   F1: the first page again; any other key closes",
};

std::string HelpRow(std::string_view line) {
  std::string row(line);
  // The window is 59 columns wide, 8 to 66. A line must not be longer than that: the subtraction
  // is unsigned, and a longer line would ask for a huge string.
  return row + std::string(59 - row.size(), ' ');
}

TEST(HelpWindow, PictureWhileItWaits) {
  TempDir dir;
  Session run("F1");
  run.Run(dir.Write("f.bin", test::CountingBytes(128)));
  const std::string blank(59, ' ');
  // The ten help lines stand in groups of five, three and two. The window's own first row and the
  // rows between groups are blank, and so are the three at the bottom, screen rows 19 to 21.
  const std::string expected[16] = {
      blank,
      HelpRow(kHelpLines[0]), HelpRow(kHelpLines[1]), HelpRow(kHelpLines[2]), HelpRow(kHelpLines[3]),
      HelpRow(kHelpLines[4]), blank,
      HelpRow(kHelpLines[5]), HelpRow(kHelpLines[6]), HelpRow(kHelpLines[7]), blank,
      HelpRow(kHelpLines[8]), HelpRow(kHelpLines[9]), blank, blank, blank,
  };
  for (int row = 6; row <= 21; ++row) {
    EXPECT_EQ(run.Row(row, 8, 66), expected[row - 6]) << "row " << row;
    // An assertion, not an expectation: a wrong colour would otherwise be reported for up to 944
    // cells, 16 rows of 59.
    for (int column = 8; column <= 66; ++column) ASSERT_EQ(run.Attr(column, row), 7);
  }
  EXPECT_EQ(run.Row(7, 11, 15), "F1 - ") << "the text begins at column 11";
  EXPECT_EQ(run.Row(7, 38, 39), "F2") << "the second key at the line's 31st character";
  EXPECT_EQ(run.Row(13, 25, 25), ":");
  EXPECT_EQ(run.Row(17, 18, 18), ":");
  // What lies outside the window stays: labels, the rule, the text column.
  EXPECT_EQ(run.Row(6, 1, 7), "│ 00 │ ");
  // The middle is taken from the screen itself, so only the frame and the blanks around it are
  // tested here: three cells, eight of text, three cells, columns 67 to 80.
  EXPECT_EQ(run.Row(6, 67, 80), " │ " + run.Row(6, 70, 77) + "  │");
  EXPECT_EQ(run.Con.CursorColumnOnScreen(), 8);
  EXPECT_EQ(run.Con.CursorRowOnScreen(), 21);
  EXPECT_EQ(run.Row(25), std::string(80, ' ')) << "the value row is blank while help is shown";
}

// F1 inside the window turns to the keys the program has beyond the first
// page, page by page, and back; the window and what lies outside it stay as
// they are.
TEST(HelpWindow, F1TurnsThroughTheLaterPagesAndBack) {
  // The design's page is not in this table, so page 1 is entry 0 and the lookup below subtracts
  // one.
  const std::string_view* const kLater[] = {kSecondPage, kThirdPage, kFourthPage};
  // Four pages make the cycle: n presses show page (n - 1) % 4, so the fifth press is back at 0
  // and the sixth shows 1 again.
  struct Case {
    const char* keys;
    int page;  // 0: the design's, 1 to 3 the later ones
  } cases[] = {{"F1", 0},          {"F1 F1", 1},          {"F1 F1 F1", 2},
               {"F1 F1 F1 F1", 3}, {"F1 F1 F1 F1 F1", 0}, {"F1 F1 F1 F1 F1 F1", 1}};
  for (const auto& c : cases) {
    TempDir dir;
    Session run(c.keys);
    ASSERT_TRUE(run.Run(dir.Write("f.bin", test::CountingBytes(128))).ScriptRanOut) << c.keys;
    if (c.page > 0) {
      for (int row = 6; row <= 21; ++row) {
        EXPECT_EQ(run.Row(row, 8, 66), HelpRow(kLater[c.page - 1][row - 6])) << c.keys << " row " << row;
      }
    } else {
      // The first and last help lines are enough to tell this page from the others; the test above
      // compares it row by row.
      EXPECT_EQ(run.Row(7, 8, 66), HelpRow(kHelpLines[0])) << c.keys;
      EXPECT_EQ(run.Row(18, 8, 66), HelpRow(kHelpLines[9])) << c.keys;
    }
    for (int row = 6; row <= 21; ++row) {
      for (int column = 8; column <= 66; ++column) ASSERT_EQ(run.Attr(column, row), 7) << c.keys;
    }
    EXPECT_EQ(run.Row(6, 1, 7), "│ 00 │ ") << c.keys;
    EXPECT_EQ(run.Row(23, 3, 9), "F1-Help") << c.keys;
    EXPECT_EQ(run.Row(25), std::string(80, ' ')) << c.keys;
    EXPECT_EQ(run.Con.CursorColumnOnScreen(), 8) << c.keys;
    EXPECT_EQ(run.Con.CursorRowOnScreen(), 21) << c.keys;
  }
}

TEST(HelpWindow, LaterPagesNameTheKeysBeyondTheFirst) {
  // Never run: the session is here for its command table, from which the later pages are made.
  Session run;
  const auto pages = LaterHelpPages(run.Ed.Commands);
  ASSERT_EQ(pages.size(), 3u);
  std::string later;
  for (const auto& page : pages) {
    for (const auto line : page) {
      EXPECT_LE(line.size(), 58u) << "a line as wide as the window would wrap: " << line;
      // The line break keeps a key from being found across the end of one line and the start of
      // the next.
      later += std::string(line) + "\n";
    }
  }
  for (const char* key : {"Shift-F7", "Shift-F8", "Ctrl-O", "Alt-1..Alt-0", "Ctrl-C", "Ctrl-K 0-9", "Ctrl-Q 0-9",
                          "Ctrl-Q M", "Ctrl-Q G", "Ctrl-G", "Ctrl-T", "Ctrl-E", "Ctrl-V",
                          "Ctrl-K B/K", "Ctrl-K H", "Ctrl-K C", "Ctrl-K W", "Ctrl-K R", "Ctrl-K F", "Ctrl-K S",
                          "Ctrl-N/Ctrl-R"}) {
    // The three blanks are the indent of an entry, so a key merely mentioned within a sentence,
    // after a single blank, does not count as listed.
    EXPECT_NE(later.find(std::string("   ") + key), std::string::npos) << key;
  }
  EXPECT_NE(later.find("?? for any byte"), std::string::npos);
}

// Lines that do not fit one page go on to the next, a group (from a blank line
// on) whole; F1 turns through every page and from the last back to the first.
TEST(HelpWindow, MoreLinesTakeMorePagesAGroupWhole) {
  // Seven lines here and eleven in the large group, against fifteen on a page beside the hint. Two
  // small ones take fourteen, and the large one cannot share a page even with a single small one,
  // as 7 + 11 is 18.
  const std::vector<std::string_view> small = {"", "   a1", "   a2", "   a3", "   a4", "   a5", "   a6"};
  const std::vector<std::string_view> large = {"",     "   b1", "   b2", "   b3", "   b4", "   b5",
                                               "   b6", "   b7", "   b8", "   b9", "   b10"};
  const auto install = [&](Session& run) {
    run.Ed.Commands.Add({}, small);
    run.Ed.Commands.Add({}, large);
  };
  CommandTable table;
  table.Add({}, small);
  table.Add({}, small);
  table.Add({}, large);
  const auto pages = LaterHelpPages(table);
  // The large group would fit neither in the one row left nor be split over it, so it begins page
  // two.
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) ASSERT_EQ(page.size(), 16u);
  EXPECT_EQ(pages[0][15], "   F1: the next page; any other key closes");
  EXPECT_EQ(pages[1][15], "   F1: the first page again; any other key closes");
  EXPECT_EQ(std::vector<std::string_view>(pages[0].begin(), pages[0].begin() + 7), small);
  EXPECT_EQ(std::vector<std::string_view>(pages[0].begin() + 7, pages[0].begin() + 14), small);
  EXPECT_EQ(pages[0][14], "") << "a page's last row left blank: the large group went on whole";
  EXPECT_EQ(std::vector<std::string_view>(pages[1].begin(), pages[1].begin() + 11), large);

  // Groups that fill a page exactly stay on it; the next group begins the next page.
  const std::vector<std::string_view> five = {"", "   c1", "   c2", "   c3", "   c4"};
  CommandTable exact;
  // Three groups of five fill rows 0 to 14 exactly, with no blank row left, and the fourth has to
  // open a new page without an empty one between.
  for (int k = 0; k < 4; ++k) exact.Add({}, five);
  const auto filled = LaterHelpPages(exact);
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_EQ(filled[0][14], "   c4");
  EXPECT_EQ(std::vector<std::string_view>(filled[1].begin(), filled[1].begin() + 5), five);
  EXPECT_EQ(filled[1][5], "");

  // After the installed pages, with the keys.

  struct Case {
    // The installed groups follow the three later pages: the small one does not fit below the
    // fourth page's twelve lines, so the fifth press shows it, the sixth the large one, and the
    // seventh the first page again.
    const char* keys;
    std::string_view line;  // the window's row 2 shows this page's second line
  } cases[] = {{"F1 F1", kSecondPage[1]}, {"F1 F1 F1", kThirdPage[1]}, {"F1 F1 F1 F1", kFourthPage[1]},
               {"F1 F1 F1 F1 F1", "   a1"}, {"F1 F1 F1 F1 F1 F1", "   b1"}, {"F1 F1 F1 F1 F1 F1 F1", kHelpLines[0]}};
  for (const Case& c : cases) {
    TempDir dir;
    Session shown(c.keys);
    // Added before the run, so the groups are in the command table when F1 asks for the pages.
    install(shown);
    ASSERT_TRUE(shown.Run(dir.Write("f.bin", test::CountingBytes(128))).ScriptRanOut);
    // Screen row 7 is the window's second row. The first is the blank line that begins a group and
    // would look the same on every page.
    EXPECT_EQ(shown.Row(7, 8, 66), HelpRow(c.line)) << c.keys;
  }
}

// Each closing key would leave a trace if it got through: F5 a prompt, a letter a changed byte,
// Ctrl-End another page. Help is closed from the first page and from later ones.
TEST(HelpWindow, AnyKeyClosesItAndIsDiscarded) {
  struct Case {
    const char* keys;
  } cases[] = {{"F1 F5"}, {"F1 Enter"}, {"F1 a"}, {"F1 Ctrl-End"}, {"F1 F1 F5"}, {"F1 F1 Esc"}, {"F1 F1 F1 a"}};
  for (const auto& c : cases) {
    TempDir dir;
    Session run(c.keys);
    const std::string path = dir.Write("f.bin", test::CountingBytes(300));
    run.Run(path);
    EXPECT_EQ(run.Row(23, 3, 76), "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit")
        << "no prompt opened: " << c.keys;
    EXPECT_EQ(run.Row(6, 9, 11), "00 ") << "the page is back: " << c.keys;
    EXPECT_EQ(run.Attr(9, 6), 0x78) << c.keys;
    // The file has 300 bytes so that a Ctrl-End acted on would show: its last byte, 299, is on
    // page 2.
    EXPECT_EQ(run.Ed.State.CurrentPage, 0) << c.keys;
    EXPECT_EQ(run.Ed.State.PageBuffer[0], 0) << "nothing typed into the page: " << c.keys;
    EXPECT_EQ(run.Row(2, 70, 78), "HEX Mode ");
  }
}

}  // namespace
}  // namespace quor
