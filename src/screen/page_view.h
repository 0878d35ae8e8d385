// SPDX-License-Identifier: MIT
#pragma once
// The page in the grid area: hexadecimal, decimal and text side by side, with
// change marks, shade past the end of the file and the cursor cell.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/editor.h"

namespace quor {

// Indexed by edit mode 1..3 (element 0 unused).
inline constexpr std::array<int16_t, 4> GridStartColumn = {0, 9, 36, 70};
inline constexpr std::array<int16_t, 4> GridColumnStep = {0, 3, 4, 1};
inline constexpr std::array<std::string_view, 4> ModeNames = {"", "HEX Mode ", "Decimal  ", "Text Mode"};

struct CellContent {
  int Offset;
  uint8_t Value;
};

// Draws the mode label and all 16 rows of buffer; leaves TextAttr at 7.
void DrawPage(Editor& ed, const Page& buffer);

// A cell's offset and byte; sets the bright bit of TextAttr when the byte differs
// from DiskPage and clears it otherwise.
CellContent CellValue(Editor& ed, const Page& buffer, int row, int column);

// Draws cell (c, r) in all three columns, as the cursor or normally. As the cursor
// it first redraws the previous cursor cell and pulls (c, r) back onto the last
// byte of the page; it also brings CursorOffset up to date.
void DrawCursorCell(Editor& ed, int16_t& c, int16_t& r, bool asCursor);

}  // namespace quor
