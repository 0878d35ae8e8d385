// SPDX-License-Identifier: MIT
#include "features/blocks/sums_window.h"

#include <cstdio>

#include "core/text.h"
#include "pagefile/range_save.h"
#include "screen/writers.h"

namespace quor {
namespace {

// Columns 2 to 79, inside the frame, and the grid's rows.
constexpr int kLeft = 2, kTop = 6, kRight = 79, kBottom = 21;
// Both edges count: 21 - 6 + 1 = 16, exactly the lines SumsLines builds. With one more there,
// ShowSums would drop the closing hint.
constexpr int kRows = kBottom - kTop + 1;

std::string Labelled(std::string_view label, const std::string& value) {
  std::string line = " " + std::string(label);
  // Pads or cuts the label to 13 columns so that the values line up; SHA-256's 64 digits then end
  // at 77, the most ShowSums writes of a line.
  line.resize(13, ' ');
  return line + value;
}

// "3f (63)"
std::string ByteSum(const RangeSums& sums, Sum sum) {
  if (!sums.Has(sum)) return "-";
  return sums.Hex(sum) + " (" + std::to_string(sums.Number(sum)) + ")";
}

}  // namespace

std::vector<std::string> SumsLines(ByteRange block, const RangeSums& sums) {
  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back(" Block " + RangeText(block) + ": " + std::to_string(block.Length) + " bytes, from " +
                  std::to_string(block.Offset) + " to " + std::to_string(block.Last()));
  lines.push_back("");
  for (const Sum sum : {Sum::kCrc32, Sum::kCrc32c, Sum::kAdler32, Sum::kMd5, Sum::kSha1, Sum::kSha256}) {
    lines.push_back(Labelled(InfoOf(sum).Title, sums.Has(sum) ? sums.Hex(sum) : "not computed"));
  }
  lines.push_back("");
  for (const auto& [sum, negated] : {std::pair{Sum::kSum8, Sum::kSum8Neg}, std::pair{Sum::kSum16, Sum::kSum16Neg},
                                     std::pair{Sum::kSum32, Sum::kSum32Neg}}) {
    std::string line = Labelled(InfoOf(sum).Title, ByteSum(sums, sum));
    line.resize(38, ' ');
    lines.push_back(line + "two's complement " + ByteSum(sums, negated));
  }
  lines.push_back("");
  // The row stays even with nothing missing, which keeps the count at 16. The cut leaves room for
  // the leading space: 1 + 76 = 77.
  lines.push_back(sums.Missing().empty() ? "" : " " + sums.Missing().substr(0, kRight - kLeft - 1));
  lines.push_back(" Any key closes the window");
  return lines;
}

void ShowSums(Console& con, const std::vector<std::string>& lines) {
  BlankBottomRow(con);
  con.TextAttr = 7;
  // From here on positions count from the window's corner, so row 1 is the screen's row 6.
  con.ConsoleSetWindow(kLeft, kTop, kRight, kBottom);
  con.ConsoleClear();
  for (size_t k = 0; k < lines.size() && k < static_cast<size_t>(kRows); ++k) {
    con.ConsoleGoTo(1, static_cast<int>(k) + 1);
    WriteText(con, lines[k].substr(0, kRight - kLeft));
  }
  con.ConsoleGoTo(1, kRows);
  // An extended key gives 0 and then its scan code: both belong to this wait.
  if (con.ConsoleGetKey() == kKeyExtended) con.ConsoleGetKey();
  // Gives the whole screen back before returning, since the caller redraws the frame, which lies
  // outside this window.
  con.ConsoleSetWindow(1, 1, 80, 25);
}

}  // namespace quor
