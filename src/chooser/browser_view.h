// SPDX-License-Identifier: MIT
#pragma once
// The chooser's box on rows 4 to 18: frame, path line, the 48 cells, the drive prompt.
#include <string>
#include <string_view>

#include "chooser/chooser_state.h"

namespace quor {

constexpr int kCellWidth = 13;
constexpr uint8_t kBoxAttr = 0x78;
constexpr uint8_t kHighlightAttr = 7;

// The name as the screen shows it: a directory with "/" after it, as screen text.
std::string ShownName(EntryText entry);
// Exactly one cell wide: the shown name padded with blanks, or cut with "~"
// (and "~/" for a directory).
std::string CellText(EntryText entry);

// The label over the path's end: the drive key, or while the directory is read
// (when no key is taken) a note saying so.
constexpr std::string_view kDriveLabel = "F10:Drive";
constexpr std::string_view kReadingLabel = "(reading)";

void DrawFrame(Console& con);
// The path on the top line, never past column 68, and the label over its end.
void DrawPath(Console& con, std::string_view directory, std::string_view label = kDriveLabel);
// Draws all 48 cells and notes the view column of the highlighted one.
void DrawCells(Chooser& c);
void ShowDrivePrompt(Console& con);

}  // namespace quor
