// SPDX-License-Identifier: MIT
#include "chooser/browser_view.h"

#include "core/cp437.h"

namespace quor {
namespace {

// Code page 437 box characters.
constexpr char kDownRight = '\xDA';
constexpr char kDownLeft = '\xBF';
constexpr char kUpRight = '\xC0';
constexpr char kUpLeft = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTeeDown = '\xC2';
constexpr char kTeeUp = '\xC1';

constexpr int kBoxLeft = 13;
// Four bays of 13 characters and a bar each: 13 + 4 * 14 = 69.
constexpr int kBoxRight = 69;
constexpr int kPathColumn = 14;
constexpr int kPathLastColumn = 68;
// Both labels are 9 characters, filling columns 60 to 68, so either fully covers the other.
constexpr int kDriveColumn = 60;

void DrawRule(Console& con, int row, char left, char tee, char right) {
  con.ConsoleGoTo(kBoxLeft, row);
  con.ConsoleWrite(left);
  const std::string segment = std::string(kCellWidth, kHorizontal) + tee;
  // The last tee lands on the right edge, where the corner written next replaces it.
  for (int k = 0; k < kViewColumns; ++k) con.ConsoleWrite(segment);
  con.ConsoleGoTo(kBoxRight, row);
  con.ConsoleWrite(right);
}

}  // namespace

std::string ShownName(EntryText entry) {
  std::string shown = ToScreenText(entry.Name());
  if (entry.IsDirectory()) shown.push_back('/');
  return shown;
}

std::string CellText(EntryText entry) {
  std::string cell = ShownName(entry);
  if (cell.size() > static_cast<size_t>(kCellWidth)) {
    // A cut directory keeps its "/" after the "~": without it a directory and a
    // file that begin alike would look the same.
    const bool directory = entry.IsDirectory();
    // Leaves 12 characters for a file and 11 for a directory, so that the mark brings either to
    // 13.
    cell.resize(kCellWidth - (directory ? 2 : 1));
    cell += directory ? "~/" : "~";
  }
  cell.resize(kCellWidth, ' ');
  return cell;
}

void DrawFrame(Console& con) {
  con.TextAttr = kBoxAttr;
  con.ConsoleGoTo(kBoxLeft, 4);
  con.ConsoleWrite(std::string(1 + kViewColumns * (kCellWidth + 1), ' '));
  DrawRule(con, 5, kDownRight, kTeeDown, kDownLeft);
  const std::string bay = kVertical + std::string(kCellWidth, ' ') + kVertical;
  for (int row = 6; row < 6 + kViewRows; ++row) {
    for (int k = 0; k < kViewColumns; ++k) {
      // Bays are 15 wide but 14 apart, so neighbours share a bar.
      con.ConsoleGoTo(kBoxLeft + (kCellWidth + 1) * k, row);
      con.ConsoleWrite(bay);
    }
  }
  DrawRule(con, 6 + kViewRows, kUpRight, kTeeUp, kUpLeft);
}

void DrawPath(Console& con, std::string_view directory, std::string_view label) {
  std::string shown = ToScreenText(directory);
  const size_t room = kPathLastColumn - kPathColumn + 1;
  // Room is 68 - 14 + 1 = 55 characters, but the label is written afterwards and covers the path
  // from column 60 on, leaving 46 in sight.
  if (shown.size() > room) shown.resize(room);
  con.ConsoleGoTo(kPathColumn, 4);
  con.ConsoleWrite(shown);
  con.ConsoleGoTo(kDriveColumn, 4);
  con.ConsoleWrite(label);
}

void DrawCells(Chooser& c) {
  for (int k = 0; k < kViewColumns; ++k) {
    for (int j = 1; j <= kViewRows; ++j) {
      c.Con.ConsoleGoTo(kPathColumn + (kCellWidth + 1) * k, 5 + j);
      // Entries run down each column before the next: with ViewStart 0 and 12 rows, the second
      // column starts at entry 13.
      const int64_t number = c.ViewStart + kViewRows * k + j;
      if (number == c.SelectedEntry) {
        // The Left and Right keys read this to tell whether there is a column to move to.
        c.SelectedColumn = k + 1;
        c.Con.TextAttr = kHighlightAttr;
      } else {
        c.Con.TextAttr = kBoxAttr;
      }
      if (number <= c.List.EntryCount()) {
        c.Con.ConsoleWrite(CellText(c.List.Entry(number)));
      } else {
        // Blanks wipe what an earlier listing or view left in the cell.
        c.Con.ConsoleWrite(std::string(kCellWidth, ' '));
      }
    }
  }
}

void ShowDrivePrompt(Console& con) {
  con.ConsoleGoTo(32, 5);
  // The highlight colour stays set afterwards; DrawFrame and DrawCells set their own.
  con.TextAttr = kHighlightAttr;
  con.ConsoleWrite("Enter drive letter:");
}

}  // namespace quor
