#include "screen/comparison_tail.h"

#include "core/comparison.h"
#include "screen/writers.h"

namespace quor {

void ShowComparison(Editor& ed) {
  const auto& s = ed.State;
  if (!s.Comparing) return;
  const int at = s.CursorOffset;
  // Past the compared file's end there is no byte to show.
  const bool has = at < s.OtherLength;
  const uint8_t other = s.OtherPage[static_cast<size_t>(at)];
  const std::string tail = "other " + (has ? HexString(other, 2) + " " + DecimalString(other, 3) : "-- ---") + " " +
                           DecimalString(DifferencesOnPage(s), 3) + " differ";
  ed.Con.TextAttr = 7;
  ed.Con.ConsoleGoTo(kComparisonTailColumn, 25);
  WriteText(ed.Con, tail);
}

}  // namespace quor
