// SPDX-License-Identifier: MIT
#pragma once
// The virtual 80 x 25 text screen with the write rules of the PC console.
// Coordinates count from 1 and are relative to the current window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "core/stop.h"

namespace quor {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // The attribute of every write and clear; callers set it directly.
  uint8_t TextAttr = 7;

  void ConsoleSetWindow(int left, int top, int right, int bottom);
  void ConsoleClear();
  // The row of the window becomes blanks in TextAttr, its last column included,
  // and nothing scrolls; the cursor stays.
  void ConsoleClearRow(int row);
  void ConsoleGoTo(int column, int row);
  int ConsoleColumn() const { return cursorX_ - left_ + 1; }
  int ConsoleRow() const { return cursorY_ - top_ + 1; }
  void ConsoleWrite(std::string_view text);
  void ConsoleWrite(char ch);
  void ConsoleWrite(int64_t value, int width);
  void ConsoleWriteLine();
  // Waits for a key; an extended key gives 0 and the next call its scan code.
  uint8_t ConsoleGetKey();

  // For long work: shows the screen at most about 20 times a second.
  void PresentNow();
  void PresentSometimes();
  // For long work, between its pieces: takes the keys typed meanwhile, without
  // waiting, up to the first with this code, and reports whether there was one.
  // The others would act where the work ends, on a screen the user has not
  // seen: they are dropped, and counted as typed during work.
  bool TakeTypedKey(uint8_t code);
  // When long work ends: the keys still waiting are dropped and counted alike.
  void DropKeysTypedDuringWork();
  // For a question, just before it is shown: drops every key already waiting
  // (typed before it, or the scan code of an extended key still held), so that
  // only a key pressed once it is on the screen answers; the keys are counted
  // as typed before a question. Ctrl-C among them still breaks.
  void DropWaitingKeys();

  // The keys dropped since the last call, so that the user is told of them.
  struct DroppedKeys {
    int BeforeQuestion = 0;
    int DuringWork = 0;
  };
  DroppedKeys TakeDroppedKeys();

  // Whole-screen view, absolute coordinates from 1.
  const Cell& CellAt(int column, int row) const;
  const ScreenCells& Cells() const { return cells_; }
  int CursorColumnOnScreen() const { return cursorX_; }
  int CursorRowOnScreen() const { return cursorY_; }
  int BellCount() const { return bells_; }

 private:
  void Put(uint8_t code);
  void LineFeed();
  void CheckBreak();
  // Ctrl-C: "^C" and a line end, then the stop with 255.
  [[noreturn]] void Break();
  // A key already typed, without waiting; Ctrl-C breaks at once.
  std::optional<PcKey> PolledKey();
  Cell& At(int x, int y) { return cells_[static_cast<size_t>((y - 1) * kScreenWidth + (x - 1))]; }
  void MarkRows(int fromY, int toY);

  Terminal& terminal_;
  ScreenCells cells_{};
  // Rows written since the last present: the terminal need look at no others.
  RowMarks changedRows_ = kAllRows;
  int left_ = 1, top_ = 1, right_ = kScreenWidth, bottom_ = kScreenHeight;
  int cursorX_ = 1, cursorY_ = 1;
  int bells_ = 0;
  bool scanPending_ = false;
  uint8_t pendingScan_ = 0;
  DroppedKeys dropped_;
  long long lastPresentMs_ = 0;
};

// The bottom row, blank in the editor's design, holds the value row: blanked in
// attribute 7 where the design has it blank (prompts, the help window) and
// before a stop message scrolls the screen. The cursor and TextAttr stay.
void BlankBottomRow(Console& con);

// A stop's report as the program shows it on the way out: on the bottom line,
// after a line end that scrolls the screen up by one, with a bell for the
// program's own messages. Nothing for a stop without one, or one shown already.
void ShowStopMessage(Console& con, const ProgramStop& stop);

}  // namespace quor
