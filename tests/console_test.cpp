// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "console/signals.h"
#include "core/stop.h"
#include "support/script_terminal.h"

namespace quor {
namespace {

using test::ScriptTerminal;

// Gives each test below a fresh console on a scripted terminal. The terminal is declared first
// because the console is built on it and must not outlive it: members are constructed in the order
// they are declared and destroyed in reverse.
class ConsoleTest : public ::testing::Test {
 protected:
  // Reads the characters back from the console's cells. Positions are counted from 1 on the whole
  // screen, whatever the window, and both ends are included: Text(5, 10, 20) gives 11 characters.
  // The row comes first here, but second in CellAt.
  std::string Text(int row, int from, int to) const {
    std::string text;
    for (int x = from; x <= to; ++x) text.push_back(static_cast<char>(con.CellAt(x, row).Code));
    return text;
  }
  ScriptTerminal term;
  Console con{term};
};

// Columns 10 to 20 hold 11 characters, so of the 13 letters "lm" goes to the next row. The cursor
// is reported relative to the window: column 3 of row 2 is screen column 12, row 6.
TEST_F(ConsoleTest, WritesWrapAtTheWindowsRightEdge) {
  con.ConsoleSetWindow(10, 5, 20, 8);
  con.ConsoleWrite("abcdefghijklm");
  EXPECT_EQ(Text(5, 10, 20), "abcdefghijk");
  EXPECT_EQ(Text(6, 10, 11), "lm");
  EXPECT_EQ(con.CellAt(21, 5).Code, ' ') << "nothing right of the window";
  EXPECT_EQ(con.ConsoleColumn(), 3);
  EXPECT_EQ(con.ConsoleRow(), 2);
}

// A text written at once leaves the screen and the cursor as its bytes written
// one by one do: control codes within it, runs that wrap and scroll, windows of
// every shape, and the cursor placed anywhere in them first.
TEST(ConsoleWrites, ATextAtOnceIsItsBytesOneByOne) {
  std::mt19937 random(31);
  // The zero byte is appended as a char because a literal converted to a string would end there.
  // The space after \xFF ends the escape; without it the digits would be read as part of the hex
  // number.
  const std::string bytes = std::string("ab\a\b\r\n") + '\0' + "\xB3\xFF 0123456789";
  for (int round = 0; round < 300; ++round) {
    ScriptTerminal termA, termB;
    Console whole{termA}, bytewise{termB};
    // The remainders keep every window on the 80 by 25 screen: right is at most left + 80 - left,
    // bottom at most top + 25 - top. A window may be a single column or row, where nearly every
    // byte wraps or scrolls.
    const int left = 1 + static_cast<int>(random() % 60), top = 1 + static_cast<int>(random() % 20);
    const int right = left + static_cast<int>(random() % (81 - left)), bottom = top + static_cast<int>(random() % (26 - top));
    const int column = 1 + static_cast<int>(random() % static_cast<unsigned>(right - left + 1));
    const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(bottom - top + 1));
    std::string text;
    for (size_t n = random() % 200; n > 0; --n) text.push_back(bytes[random() % bytes.size()]);
    SCOPED_TRACE(testing::Message() << "window " << left << "," << top << " to " << right << "," << bottom
                                    << ", cursor " << column << "," << row << ", " << text.size() << " bytes");
    for (Console* con : {&whole, &bytewise}) {
      con->ConsoleSetWindow(left, top, right, bottom);
      con->ConsoleGoTo(column, row);
      // The cast wraps after 255, so the 300 rounds go through every attribute value.
      con->TextAttr = static_cast<uint8_t>(round);
    }
    whole.ConsoleWrite(text);
    for (const char c : text) bytewise.ConsoleWrite(c);
    // The whole screen is compared, not just the window, so a write that strays outside it in one
    // of the two is noticed too.
    for (int y = 1; y <= kScreenHeight; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        ASSERT_EQ(whole.CellAt(x, y), bytewise.CellAt(x, y)) << "cell " << x << "," << y;
      }
    }
    EXPECT_EQ(whole.ConsoleColumn(), bytewise.ConsoleColumn());
    EXPECT_EQ(whole.ConsoleRow(), bytewise.ConsoleRow());
    EXPECT_EQ(termA.Beeps(), termB.Beeps());
  }
}

// The wrap happens with the 80th character itself, not when an 81st arrives, so a line end written
// after a full row leaves an empty row.
TEST_F(ConsoleTest, EightyCharactersLeaveTheCursorOnTheNextRow) {
  con.ConsoleWrite(std::string(80, 'x'));
  EXPECT_EQ(con.ConsoleColumn(), 1);
  EXPECT_EQ(con.ConsoleRow(), 2);
}

TEST_F(ConsoleTest, LineFeedOnTheBottomRowScrollsOnlyTheWindow) {
  con.ConsoleWrite("outside");
  con.ConsoleSetWindow(5, 10, 15, 12);
  con.ConsoleWrite("one\r\ntwo\r\nthree");
  // Changed only after the three lines are written, so that the attribute of the new bottom row
  // tells which one the scroll filled it with.
  con.TextAttr = 0x1E;
  con.ConsoleWriteLine();
  EXPECT_EQ(Text(10, 5, 9), "two  ");
  EXPECT_EQ(Text(11, 5, 9), "three");
  EXPECT_EQ(Text(12, 5, 15), std::string(11, ' '));
  EXPECT_EQ(con.CellAt(5, 12).Attr, 0x1E) << "the new row is blank in TextAttr";
  // Column 16 is the first one right of the window and must keep the attribute it had.
  EXPECT_EQ(con.CellAt(16, 12).Attr, 7);
  EXPECT_EQ(Text(1, 1, 7), "outside");
  EXPECT_EQ(con.ConsoleRow(), 3);
}

TEST_F(ConsoleTest, LineEndOnRow25ScrollsTheWholeScreen) {
  con.ConsoleGoTo(1, 1);
  con.ConsoleWrite("top");
  con.ConsoleGoTo(1, 24);
  con.ConsoleWrite("last but one");
  con.ConsoleGoTo(1, 25);
  // The line end moves everything up one row before "message" is written: "top" leaves the screen
  // and row 24 becomes row 23. The line end after it moves the message to row 24 in turn.
  con.ConsoleWrite("\r\nmessage");
  EXPECT_EQ(Text(1, 1, 3), "   ");
  EXPECT_EQ(Text(23, 1, 12), "last but one");
  EXPECT_EQ(Text(25, 1, 7), "message");
  con.ConsoleWriteLine();
  EXPECT_EQ(Text(24, 1, 7), "message");
}

TEST_F(ConsoleTest, BellBeepsAndTakesNoColumn) {
  con.ConsoleGoTo(3, 23);
  con.ConsoleWrite("\aSave");
  EXPECT_EQ(Text(23, 3, 6), "Save");
  EXPECT_EQ(con.ConsoleColumn(), 7);
  EXPECT_EQ(con.BellCount(), 1);
  EXPECT_EQ(term.Beeps(), 1);
}

TEST_F(ConsoleTest, BackspaceStopsAtTheWindowsLeftEdge) {
  con.ConsoleSetWindow(10, 1, 30, 5);
  // After "ab" the cursor is in column 3. Two of the four backspaces bring it to column 1 and the
  // other two do nothing. Backspace erases no cell, so X replaces the a and the b stays.
  con.ConsoleWrite("ab\b\b\b\bX");
  EXPECT_EQ(Text(1, 10, 11), "Xb");
  EXPECT_EQ(con.ConsoleColumn(), 2);
}

TEST_F(ConsoleTest, CarriageReturnGoesToTheWindowsLeftColumn) {
  con.ConsoleSetWindow(10, 1, 30, 5);
  con.ConsoleWrite("abc\rZ");
  EXPECT_EQ(Text(1, 10, 12), "Zbc");
}

// The width is a minimum: a longer number is written in full, and a minus sign counts as one of
// the columns. 21474836480 does not fit in 32 bits, so it also shows that the value is not
// narrowed.
TEST_F(ConsoleTest, IntegersAreRightAlignedToTheirWidth) {
  struct Case {
    int64_t value;
    int width;
    const char* shown;
  } cases[] = {{0, 8, "       0"},     {1234567, 8, " 1234567"}, {123456789, 8, "123456789"},
               {261, 9, "      261"},   {-5, 3, " -5"},           {21474836480LL, 9, "21474836480"},
               {7, 0, "7"}};
  for (const auto& c : cases) {
    con.ConsoleGoTo(1, 1);
    // Blanks out the previous number, whose digits could otherwise stand where this one's padding
    // is expected.
    con.ConsoleWrite(std::string(20, ' '));
    con.ConsoleGoTo(1, 1);
    con.ConsoleWrite(c.value, c.width);
    EXPECT_EQ(Text(1, 1, static_cast<int>(std::string(c.shown).size())), c.shown) << c.value;
  }
}

TEST_F(ConsoleTest, GoToOutsideTheWindowIsIgnored) {
  con.ConsoleSetWindow(8, 6, 66, 21);
  con.ConsoleGoTo(5, 5);
  // The window is 59 columns by 16 rows, so 60 and 17 are the first values past its edges, and 0
  // the first before them. The far corner (59, 16) is still accepted below, as screen position 66,
  // 21.
  for (auto [column, row] : {std::pair{0, 1}, {1, 0}, {60, 1}, {1, 17}, {-3, -3}}) {
    con.ConsoleGoTo(column, row);
    EXPECT_EQ(con.ConsoleColumn(), 5) << column << "," << row;
    EXPECT_EQ(con.ConsoleRow(), 5) << column << "," << row;
  }
  con.ConsoleGoTo(59, 16);
  EXPECT_EQ(con.CursorColumnOnScreen(), 66);
  EXPECT_EQ(con.CursorRowOnScreen(), 21);
}

TEST_F(ConsoleTest, InvalidWindowsAreIgnored) {
  con.ConsoleSetWindow(8, 6, 66, 21);
  con.ConsoleGoTo(3, 3);
  struct Rect {
    // Each rectangle breaks one rule: an edge off the screen on one of the four sides, left beyond
    // right, or top beyond bottom. A window that was accepted would move the cursor to its corner,
    // so a cursor still at 10, 8 shows the refusal.
    int l, t, r, b;
  } invalid[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {20, 1, 10, 25}, {1, 9, 80, 8}};
  for (const auto& w : invalid) {
    con.ConsoleSetWindow(w.l, w.t, w.r, w.b);
    EXPECT_EQ(con.CursorColumnOnScreen(), 10);
    EXPECT_EQ(con.CursorRowOnScreen(), 8);
  }
  con.ConsoleSetWindow(1, 1, 80, 25);
  EXPECT_EQ(con.CursorColumnOnScreen(), 1) << "a valid window puts the cursor at its corner";
  EXPECT_EQ(con.CursorRowOnScreen(), 1);
}

TEST_F(ConsoleTest, ClearBlanksTheWindowInTextAttr) {
  con.ConsoleWrite(std::string(80 * 25, '#'));
  con.ConsoleSetWindow(8, 6, 66, 21);
  con.TextAttr = 0x78;
  con.ConsoleClear();
  EXPECT_EQ(con.CellAt(8, 6), (Cell{' ', 0x78}));
  EXPECT_EQ(con.CellAt(66, 21), (Cell{' ', 0x78}));
  EXPECT_EQ(con.CellAt(7, 6).Code, '#');
  EXPECT_EQ(con.CellAt(67, 21).Code, '#');
  EXPECT_EQ(con.CellAt(8, 22).Code, '#');
  EXPECT_EQ(con.CursorColumnOnScreen(), 8);
  EXPECT_EQ(con.CursorRowOnScreen(), 6);
}

// An extended key takes two reads and a plain one takes one, so these three keys need five. The
// second half of an extended key is already at hand, which is why only three presents are
// required.
TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenTheirScanCode) {
  term.Type("F1 a Ctrl-Home");
  EXPECT_EQ(con.ConsoleGetKey(), 0);
  EXPECT_EQ(con.ConsoleGetKey(), 59);
  EXPECT_EQ(con.ConsoleGetKey(), 'a');
  EXPECT_EQ(con.ConsoleGetKey(), 0);
  EXPECT_EQ(con.ConsoleGetKey(), 119);
  EXPECT_GE(term.Presents(), 3) << "the screen is shown before every wait";
}

TEST_F(ConsoleTest, CtrlCWritesCaretCAndStopsWith255) {
  term.Type("x Ctrl-C y");
  EXPECT_EQ(con.ConsoleGetKey(), 'x');
  con.ConsoleGoTo(5, 10);
  try {
    con.ConsoleGetKey();
    FAIL() << "Ctrl-C must stop the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.ExitCode, 255);
    EXPECT_EQ(stop.Report, "^C");
  }
  // The "^C" is written where the cursor stood, followed by a line end, which leaves the cursor at
  // the start of row 11.
  EXPECT_EQ(Text(10, 5, 6), "^C");
  EXPECT_EQ(con.ConsoleColumn(), 1);
  EXPECT_EQ(con.ConsoleRow(), 11);
}

// Only SIGINT, the signal Ctrl-C sends from a terminal that is not raw, is the
// break with its "^C"; the others end the run without a word.
TEST_F(ConsoleTest, StopSignalsEndTheProgramAtTheNextWrite) {
  struct Case {
    int signal;
    int exitCode;
    // Apart from SIGINT and SIGQUIT the exit code is 128 plus the signal number, as shells report
    // it: SIGTERM is 15 and gives 143. SIGRTMIN is computed because the C library settles its
    // value at run time.
    const char* report;
  } cases[] = {{SIGINT, 255, "^C"}, {SIGQUIT, 255, ""}, {SIGTERM, 143, ""}, {SIGHUP, 129, ""},
               {SIGUSR1, 138, ""},  {SIGALRM, 142, ""}, {SIGTRAP, 133, ""}, {SIGRTMIN, 128 + SIGRTMIN, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    con.ConsoleClear();
    con.ConsoleGoTo(5, 10);
    RaiseStopFlag(c.signal);
    try {
      con.ConsoleWrite("text");
      FAIL() << "signal " << c.signal << " must stop the program";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.ExitCode, c.exitCode);
      EXPECT_EQ(stop.Report, c.report);
    }
    EXPECT_EQ(Text(10, 5, 8), std::string(c.report) + std::string(4 - std::strlen(c.report), ' '))
        << "nothing of the text, and \"^C\" only for SIGINT";
    // The stop must use up the pending signal; one left over would end the next case at its first
    // write, outside the try block.
    EXPECT_EQ(TakePendingStopSignal(), 0);
  }
}

// Notes, for each present, the rows it was told had been written since the last.
class MarkingTerminal : public ScriptTerminal {
 public:
  void Present(const ScreenCells& cells, RowMarks changedRows, int column, int row) override {
    Marks.push_back(changedRows);
    ScriptTerminal::Present(cells, changedRows, column, row);
  }
  std::vector<RowMarks> Marks;
};

RowMarks Rows(std::initializer_list<int> rows) {
  RowMarks marks = 0;
  // Row 1 is the lowest bit, so Rows({2, 3}) is binary 110. The one is made a RowMarks before the
  // shift so that the shift is done in that type.
  for (int row : rows) marks |= RowMarks{1} << (row - 1);
  return marks;
}

TEST(ConsoleRowMarks, EachPresentNamesTheRowsWrittenSinceTheLastOne) {
  MarkingTerminal term;
  Console con(term);
  // Presents right after the writes and returns the marks of that present. Each present starts the
  // marks afresh, so every expectation below depends on those before it having been presented.
  const auto presented = [&](const std::function<void()>& writes) {
    writes();
    con.PresentNow();
    return term.Marks.back();
  };
  EXPECT_EQ(presented([] {}), kAllRows) << "the first present shows everything";
  EXPECT_EQ(presented([] {}), 0u);
  EXPECT_EQ(presented([&] { con.ConsoleGoTo(3, 5); con.ConsoleWrite("x"); }), Rows({5}));
  // 79 characters stop one short of the edge. An 80th would wrap off row 25 and scroll the screen,
  // which changes every row.
  EXPECT_EQ(presented([&] { con.ConsoleGoTo(1, 25); con.ConsoleWrite(std::string(79, 'y')); }), Rows({25}));
  EXPECT_EQ(presented([&] { con.ConsoleGoTo(1, 9); con.ConsoleWrite("\a\b\r"); con.ConsoleGoTo(7, 7); }), 0u)
      << "the bell and cursor moves write no cell";
  // Columns 79 and 80 take a and b, and c wraps to row 3, so both rows are marked.
  EXPECT_EQ(presented([&] { con.ConsoleGoTo(79, 2); con.ConsoleWrite("abc"); }), Rows({2, 3}));
  con.ConsoleSetWindow(10, 3, 20, 6);
  EXPECT_EQ(presented([&] { con.ConsoleClear(); }), Rows({3, 4, 5, 6}));
  // Row 4 of the window is screen row 6, its last, so each of the three line ends scrolls. The
  // marks stay within the window's four rows.
  EXPECT_EQ(presented([&] { con.ConsoleGoTo(1, 4); con.ConsoleWrite("\r\n\r\n\r\n"); }), Rows({3, 4, 5, 6}))
      << "a line end on the window's last row scrolls all of it";
  con.ConsoleSetWindow(1, 1, 80, 25);
  EXPECT_EQ(presented([&] { con.ConsoleGoTo(1, 25); con.ConsoleWriteLine(); }), kAllRows);
}

// Keys typed during long work, and those typed ahead of a question, never reach
// the key reader: each is counted once, an extended key as one, and the count
// is handed out once.
TEST_F(ConsoleTest, KeysTypedDuringWorkOrBeforeAQuestionAreDroppedAndCounted) {
  term.TypeAhead("a F2 Esc b Esc");
  // The ESC that is found counts as taken, not as dropped, which is why the five keys typed give a
  // count of four.
  EXPECT_TRUE(con.TakeTypedKey(27));
  con.DropKeysTypedDuringWork();
  EXPECT_FALSE(con.TakeTypedKey(27)) << "nothing is left waiting";
  term.TypeAhead("x Up");
  con.DropWaitingKeys();
  const Console::DroppedKeys dropped = con.TakeDroppedKeys();
  EXPECT_EQ(dropped.DuringWork, 4) << "a, F2, b and the second ESC";
  EXPECT_EQ(dropped.BeforeQuestion, 2);
  const Console::DroppedKeys again = con.TakeDroppedKeys();
  // Neither count may be negative, so a sum of zero means that both were reset by the first take.
  EXPECT_EQ(again.DuringWork + again.BeforeQuestion, 0);
  term.Type("z");
  EXPECT_EQ(con.ConsoleGetKey(), 'z') << "the next key typed";
}

TEST_F(ConsoleTest, RuntimeErrorReportNamesErrorAndPlace) {
  try {
    // The error number becomes the exit code as it is, and is padded to three digits in the
    // report. The console is not passed here: the text reaches the screen only through
    // ShowStopMessage.
    RuntimeErrorStop(28, "write of page 3");
    FAIL();
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.ExitCode, 28);
    EXPECT_EQ(stop.Report, "Runtime error 028 at write of page 3.");
    ShowStopMessage(con, stop);
  }
  EXPECT_EQ(Text(24, 1, 37), "Runtime error 028 at write of page 3.");
}

}  // namespace
}  // namespace quor
