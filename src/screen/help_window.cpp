// SPDX-License-Identifier: MIT
#include "screen/help_window.h"

#include "screen/help_text.h"
#include "screen/writers.h"

namespace quor {
namespace {

constexpr uint8_t kF1 = 59;

void DrawKeys(Console& con) {
  con.ConsoleClear();
  con.ConsoleWriteLine();
  con.ConsoleWriteLine();
  for (size_t k = 0; k < 5; ++k) WriteLine(con, kHelpLines[k]);
  con.ConsoleWriteLine();
  for (size_t k = 5; k < 8; ++k) WriteLine(con, kHelpLines[k]);
  con.ConsoleWriteLine();
  for (size_t k = 8; k < 10; ++k) WriteLine(con, kHelpLines[k]);
  // The last line end falls on the window's bottom row and scrolls it by one.
  con.ConsoleWriteLine();
  con.ConsoleWriteLine();
}

// Each line at its own row: nothing scrolls, and a line can be added in a free row.
void DrawMoreKeys(Console& con) {
  con.ConsoleClear();
  for (size_t k = 0; k < kMoreKeysLines.size(); ++k) {
    con.ConsoleGoTo(1, static_cast<int>(k) + 1);
    WriteText(con, kMoreKeysLines[k]);
  }
  // The cursor waits where it does on the first page.
  con.ConsoleGoTo(1, static_cast<int>(kMoreKeysLines.size()));
}

// Waits for a key: true for F1. An extended key gives 0 and then its scan
// code; both belong to this wait.
bool NextIsF1(Console& con) {
  if (con.ConsoleGetKey() != 0) return false;
  return con.ConsoleGetKey() == kF1;
}

}  // namespace

void ShowHelp(Editor& ed) {
  Console& con = ed.Con;
  BlankBottomRow(con);
  con.TextAttr = 7;
  con.ConsoleSetWindow(8, 6, 66, 21);
  bool firstPage = true;
  do {
    if (firstPage) DrawKeys(con); else DrawMoreKeys(con);
    firstPage = !firstPage;
  } while (NextIsF1(con));
  con.ConsoleSetWindow(1, 1, 80, 25);
}

}  // namespace quor
