// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "console/signals.h"
#include "core/stop.h"

namespace quor {
namespace {

// The steady clock never goes back, so setting the system time cannot hold up or hurry the redraws
// timed with it.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

// The bounds are screen positions from 1, both ends included. A window that does not fit is
// ignored as a whole, and the old one stays with its cursor; a valid one puts the cursor in its
// top left corner.
void Console::ConsoleSetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenWidth || bottom > kScreenHeight || left > right ||
      top > bottom) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorX_ = left;
  cursorY_ = top;
}

void Console::ConsoleClear() {
  for (int y = top_; y <= bottom_; ++y) {
    for (int x = left_; x <= right_; ++x) At(x, y) = Cell{' ', TextAttr};
  }
  MarkRows(top_, bottom_);
  cursorX_ = left_;
  cursorY_ = top_;
}

// The row counts from the window's top, and the cursor stays where it is.
void Console::ConsoleClearRow(int row) {
  if (row < 1 || row > bottom_ - top_ + 1) return;
  const int y = top_ + row - 1;
  for (int x = left_; x <= right_; ++x) At(x, y) = Cell{' ', TextAttr};
  MarkRows(y, y);
}

// Positions are relative to the window: with its left edge at 5, column 3 is screen column 7. One
// outside the window leaves the cursor alone.
void Console::ConsoleGoTo(int column, int row) {
  if (column < 1 || row < 1 || column > right_ - left_ + 1 || row > bottom_ - top_ + 1) return;
  cursorX_ = left_ + column - 1;
  cursorY_ = top_ + row - 1;
}

void Console::ConsoleWrite(std::string_view text) {
  CheckBreak();
  const auto control = [](char c) { return c == 7 || c == 8 || c == 10 || c == 13; };
  for (size_t k = 0; k < text.size();) {
    // A run of bytes that are no control codes and end on this line goes in at
    // once, as byte by byte: a screen is written a line at a time.
    size_t n = 0;
    if (cursorX_ >= left_ && cursorX_ <= right_ && cursorY_ >= top_ && cursorY_ <= bottom_) {
      // From column 78 in a window ending at 80 there is room for 3 bytes; the rest of the text
      // goes around the loop again after the wrap.
      const auto room = static_cast<size_t>(right_ - cursorX_ + 1);
      while (n < room && k + n < text.size() && !control(text[k + n])) ++n;
    }
    // A control code, or a cursor outside the window, goes through Put one byte at a time, so each
    // pass takes at least one byte.
    if (n == 0) {
      Put(static_cast<uint8_t>(text[k++]));
      continue;
    }
    Cell* cell = &At(cursorX_, cursorY_);
    for (size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<uint8_t>(text[k + i]), TextAttr};
    MarkRows(cursorY_, cursorY_);
    cursorX_ += static_cast<int>(n);
    k += n;
    // The wrap comes as soon as the last column is filled, as in Put, so a text that exactly fills
    // the bottom line scrolls the window at once.
    if (cursorX_ > right_) {
      cursorX_ = left_;
      LineFeed();
    }
  }
}

void Console::ConsoleWrite(char ch) {
  CheckBreak();
  Put(static_cast<uint8_t>(ch));
}

// Pads with spaces on the left: 42 in width 5 gets three of them. A number wider than the width is
// written whole.
void Console::ConsoleWrite(int64_t value, int width) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  std::string text;
  if (n < width) text.assign(static_cast<size_t>(width - n), ' ');
  text.append(digits, static_cast<size_t>(n));
  ConsoleWrite(text);
}

void Console::ConsoleWriteLine() { ConsoleWrite("\r\n"); }

// Does not look for a break itself, which lets Break write through it without being called again.
void Console::Put(uint8_t code) {
  switch (code) {
    case 7:
      ++bells_;
      terminal_.Beep();
      return;
    case 8:
      if (cursorX_ > left_) --cursorX_;
      return;
    case 13:
      cursorX_ = left_;
      return;
    case 10:
      LineFeed();
      return;
    default:
      At(cursorX_, cursorY_) = Cell{code, TextAttr};
      MarkRows(cursorY_, cursorY_);
      if (++cursorX_ > right_) {
        cursorX_ = left_;
        LineFeed();
      }
  }
}

// Keeps the column; only code 13 or a wrap returns to the left edge. On the last row the window's
// own cells move up one, and the rest of the screen stays.
void Console::LineFeed() {
  if (cursorY_ < bottom_) {
    ++cursorY_;
    return;
  }
  for (int y = top_; y < bottom_; ++y) {
    for (int x = left_; x <= right_; ++x) At(x, y) = At(x, y + 1);
  }
  for (int x = left_; x <= right_; ++x) At(x, bottom_) = Cell{' ', TextAttr};
  MarkRows(top_, bottom_);
}

// Row y has bit y - 1. For rows 2 to 4, throughTo is 15 and above is 1, which leaves 14: bits 1, 2
// and 3.
void Console::MarkRows(int fromY, int toY) {
  const RowMarks throughTo = (RowMarks{2} << (toY - 1)) - 1;
  const RowMarks above = (RowMarks{1} << (fromY - 1)) - 1;
  changedRows_ |= throughTo & ~above;
}

// An extended key takes two calls: the first returns kKeyExtended, the next its scan code, without
// waiting. A caller that gets kKeyExtended must call again, or the scan code is taken for the next
// key.
uint8_t Console::ConsoleGetKey() {
  if (scanPending_) {
    scanPending_ = false;
    return pendingScan_;
  }
  CheckBreak();
  // What has been written so far must be on the terminal before the wait for the user begins.
  PresentNow();
  PcKey key;
  for (;;) {
    const auto next = terminal_.WaitKey();
    // The wait can end without a key; a stop signal that came meanwhile is acted on here,
    // otherwise the wait starts over.
    CheckBreak();
    if (next) {
      key = *next;
      break;
    }
  }
  if (key.Code == kKeyBreak) Break();
  if (key.Code == kKeyExtended) {
    scanPending_ = true;
    pendingScan_ = key.Scan;
  }
  return key.Code;
}

void Console::PresentNow() {
  terminal_.Present(cells_, changedRows_, cursorX_, cursorY_);
  // The next call hands over only the rows written from here on.
  changedRows_ = 0;
  lastPresentMs_ = NowMs();
}

// For long work that calls it often: the terminal is updated at most once in 50 ms, and the marks
// of a skipped call stay for the next.
void Console::PresentSometimes() {
  if (NowMs() - lastPresentMs_ >= 50) PresentNow();
}

// Keys ahead of the wanted one are taken and counted as dropped; those behind it stay waiting.
bool Console::TakeTypedKey(uint8_t code) {
  CheckBreak();
  while (const auto key = PolledKey()) {
    if (key->Code == code) return true;
    ++dropped_.DuringWork;
  }
  return false;
}

void Console::DropKeysTypedDuringWork() {
  CheckBreak();
  while (PolledKey()) ++dropped_.DuringWork;
}

void Console::DropWaitingKeys() {
  // Half of a key already taken, not a key of its own.
  scanPending_ = false;
  while (PolledKey()) ++dropped_.BeforeQuestion;
  CheckBreak();
}

Console::DroppedKeys Console::TakeDroppedKeys() {
  const DroppedKeys taken = dropped_;
  dropped_ = DroppedKeys{};
  return taken;
}

// A break key typed ahead ends the run even when the keys around it are being thrown away.
std::optional<PcKey> Console::PolledKey() {
  const auto key = terminal_.PollKey();
  if (key && key->Code == kKeyBreak) Break();
  return key;
}

const Cell& Console::CellAt(int column, int row) const {
  return cells_[static_cast<size_t>((row - 1) * kScreenWidth + (column - 1))];
}

// Called at the start of each write, so a stop throws before any of that text reaches the cells.
void Console::CheckBreak() {
  const int sig = TakePendingStopSignal();
  if (sig == 0) return;
  // SIGINT is what Ctrl-C sends where the terminal is not raw: the same break.
  // Every other signal ends the run without a word; its exit code says which.
  if (sig == SIGINT) Break();
  throw ProgramStop{StopSignalExitCode(sig), ""};
}

void Console::Break() {
  for (char c : std::string_view("^C\r\n")) Put(static_cast<uint8_t>(c));
  throw ProgramStop{255, "^C", {}, false, true};
}

void BlankBottomRow(Console& con) {
  const uint8_t attr = con.TextAttr;
  con.TextAttr = 7;
  // The row counts within the window, so this clears something only when the window is of full
  // screen height.
  con.ConsoleClearRow(kScreenHeight);
  con.TextAttr = attr;
}

void ShowStopMessage(Console& con, const ProgramStop& stop) {
  if (stop.Shown || stop.Report.empty()) return;
  BlankBottomRow(con);
  con.ConsoleGoTo(1, 25);
  // On the window's last row the line feed scrolls, and the report starts on a fresh line below
  // the one just blanked.
  con.ConsoleWrite(stop.Bell ? "\a\r\n" : "\r\n");
  con.ConsoleWrite(stop.Report);
  con.ConsoleWriteLine();
}

}  // namespace quor
