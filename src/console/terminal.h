// SPDX-License-Identifier: MIT
#pragma once
// What the console needs of a real terminal (or of a test's stand-in).
#include <array>
#include <cstdint>
#include <optional>

#include "core/keys.h"

namespace quor {

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;

struct Cell {
  uint8_t Code = ' ';
  uint8_t Attr = 7;
  bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, kScreenWidth * kScreenHeight>;

// One bit per screen row, bit r - 1 for row r: the rows written since the last present.
using RowMarks = uint32_t;
constexpr RowMarks kAllRows = (RowMarks{1} << kScreenHeight) - 1;

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen; column and row (1-based) place the terminal's cursor.
  // Only the rows in changedRows can differ from the last present, so that a
  // real terminal need look at those only.
  virtual void Present(const ScreenCells& cells, RowMarks changedRows, int cursorColumn, int cursorRow) = 0;
  // Waits for a key; gives nothing back when the wait was cut short (a signal,
  // a resize, a timeout), so that the caller can look at its stop flags.
  virtual std::optional<PcKey> WaitKey() = 0;
  // A key that has already been typed, without waiting.
  virtual std::optional<PcKey> PollKey() = 0;
  virtual void Beep() = 0;
};

}  // namespace quor
