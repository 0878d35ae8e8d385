// SPDX-License-Identifier: MIT
#include "screen/bottom_row.h"

#include "console/console.h"
#include "core/feature.h"

namespace quor {
namespace {

// Composes row 25 from a view and an optional tail and draws it over what was there. ShowBottomRow
// takes both parts from the features; DrawBottomRow accepts a finished line and puts the console's
// cursor and attribute back afterwards.
constexpr int kBottomRow = 25;
constexpr uint8_t kRowAttr = 7;  // as the page's unchanged bytes

}  // namespace

std::string BottomRowLine(std::string_view view, std::string_view tail) {
  std::string row(view.substr(0, kBottomRowViewWidth));
  if (!tail.empty()) {
    // Pads a short view and cuts a long one, so the tail starts in its own column either way.
    row.resize(kBottomRowTailColumn - 1, ' ');
    row += tail.substr(0, kBottomRowTailWidth);
  }
  return row;
}

void ShowBottomRow(Editor& ed) {
  const BottomRowText parts = BottomRowOf(ed);
  DrawBottomRow(ed.Con, BottomRowLine(parts.View, parts.Tail));
}

void DrawBottomRow(Console& con, std::string_view line) {
  const int column = con.ConsoleColumn();
  const int row = con.ConsoleRow();
  const uint8_t attr = con.TextAttr;
  con.TextAttr = kRowAttr;
  con.ConsoleClearRow(kBottomRow);
  con.ConsoleGoTo(1, kBottomRow);
  con.ConsoleWrite(line.substr(0, kBottomRowWidth));  // column 80 would scroll the screen
  con.TextAttr = attr;
  con.ConsoleGoTo(column, row);
}

}  // namespace quor
