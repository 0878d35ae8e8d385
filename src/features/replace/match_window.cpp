// SPDX-License-Identifier: MIT
#include "features/replace/match_window.h"

#include <algorithm>

#include "console/console.h"
#include "core/cp437.h"
#include "core/text.h"
#include "filewalk/file_bytes.h"
#include "screen/frame.h"
#include "screen/prompt_line.h"
#include "screen/writers.h"

namespace quor {
namespace {

// Inside the frame, over the grid's rows, as Ctrl-Q M's window.
constexpr int kLeft = 2, kTop = 6, kRight = 79, kBottom = 21;
// One less than the window's 78 columns (2 to 79): 77, the width that titles and match rows are
// cut to.
constexpr size_t kLineWidth = kRight - kLeft;
constexpr int kTitleRow = 1, kHeaderRow = 2, kFirstRow = 3, kKeysRow = kBottom - kTop + 1;
// Rows are numbered inside the window, where the keys line stands on row 16; matches fill rows 3
// to 15, so a page is 13 of them.
constexpr int kRows = kKeysRow - kFirstRow;
constexpr uint8_t kPlainAttr = 7, kChosenAttr = 0x70;
constexpr size_t kBytesShown = 12;
constexpr std::string_view kKeys = "   Up/Down PgUp/PgDn: choose   Enter: go to   ESC: close";

// The larger of the two sizes is taken because resize would otherwise cut a text longer than
// width.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// The sizes are unsigned, so a text wider than width has to be caught before the subtraction,
// which would wrap to a huge count of blanks.
std::string RightAligned(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The bytes from the match on, in hex and as text.
std::string BytesAt(const FileBytes& file, uint8_t* buffer, int64_t at) {
  // A match near the end of the file gives fewer than 12 bytes; the loop fills the missing ones
  // with three blanks each, so that the text column stays in line.
  const FileRead got = file.Read(at, kBytesShown, buffer);
  std::string hex, text;
  for (size_t k = 0; k < kBytesShown; ++k) {
    if (k < got.Size) {
      hex += HexString(got.Data[k], 2) + " ";
      text += got.Data[k] < 32 ? '.' : static_cast<char>(got.Data[k]);
    } else {
      hex += "   ";
    }
  }
  return hex + " " + text;
}

// The parts add up: a stopped count names the offset it reached, and a count larger than the list
// says how many are listed, as 70000 matches with 65536 kept end in "; the first 65536 listed".
std::string Title(const MatchCount& count, const std::string& what) {
  std::string title = "   " + std::to_string(count.Count) + (count.Count == 1 ? " match of " : " matches of ") + what;
  if (count.Stopped) title += ", counted up to " + HexNumber(count.StoppedAt, 8) + " (ESC)";
  if (static_cast<int64_t>(count.Listed.size()) < count.Count) {
    title += "; the first " + std::to_string(count.Listed.size()) + " listed";
  }
  return title.substr(0, kLineWidth);
}

void Draw(Editor& ed, const MatchCount& count, const std::string& what, size_t top, size_t chosen) {
  Console& con = ed.Con;
  const FileBytes file(ed);
  const WorkerBuffers buffer(1, ReadRoom(kBytesShown));
  size_t hexWidth = 8, decimalWidth = 10;
  // Listed offsets ascend, so the last is the widest and sets both columns for all rows, which
  // keeps them from shifting while scrolling. Ten decimal digits are enough for any offset of 8
  // hex digits (at most 4294967295).
  if (!count.Listed.empty()) {
    hexWidth = std::max(hexWidth, HexNumber(count.Listed.back(), 8).size());
    decimalWidth = std::max(decimalWidth, std::to_string(count.Listed.back()).size());
  }
  con.TextAttr = kPlainAttr;
  con.ConsoleClear();
  con.ConsoleGoTo(1, kTitleRow);
  WriteText(con, Title(count, what));
  con.ConsoleGoTo(1, kHeaderRow);
  WriteText(con, "   " + Padded("offset", hexWidth) + "  " + RightAligned("decimal", decimalWidth) + "  bytes");
  for (int row = 0; row < kRows && top + static_cast<size_t>(row) < count.Listed.size(); ++row) {
    const size_t k = top + static_cast<size_t>(row);
    const int64_t at = count.Listed[k];
    const std::string line = "   " + Padded(HexNumber(at, 8), hexWidth) + "  " +
                             RightAligned(std::to_string(at), decimalWidth) + "  " + BytesAt(file, buffer.For(0), at);
    con.TextAttr = k == chosen ? kChosenAttr : kPlainAttr;
    con.ConsoleGoTo(1, kFirstRow + row);
    // Padding comes before the cut, so the chosen row's colour runs over the full line width even
    // when its text is short.
    WriteText(con, Padded(line, kLineWidth).substr(0, kLineWidth));
  }
  con.TextAttr = kPlainAttr;
  con.ConsoleGoTo(1, kKeysRow);
  WriteText(con, kKeys);
}

}  // namespace

// Only `chosen` and `top` change between keys, and the window is drawn anew for each one. `chosen`
// stays below the number listed, and `top` is the first match shown.
std::optional<int64_t> ChooseMatch(Editor& ed, const MatchCount& count, const std::string& what) {
  Console& con = ed.Con;
  BlankBottomRow(con);
  con.ConsoleSetWindow(kLeft, kTop, kRight, kBottom);
  std::optional<int64_t> result;
  const size_t listed = count.Listed.size();
  size_t chosen = 0, top = 0;
  for (;;) {
    top = std::min(top, chosen);
    // Scrolls just far enough to show the choice: with top 0 and 13 rows, choosing match 13 makes
    // top 1. Home, End and the arrows set only `chosen` and rely on these two lines to bring `top`
    // along.
    if (chosen >= top + kRows) top = chosen - kRows + 1;
    Draw(ed, count, what, top, chosen);
    const uint8_t code = con.ConsoleGetKey();
    // An extended key arrives as two codes; the second is read at once, or the next pass would
    // take it for a key of its own.
    const uint8_t scan = code == kKeyExtended ? con.ConsoleGetKey() : 0;
    if (code == kKeyEsc) break;
    if (code == kKeyEnter && listed > 0) {
      result = count.Listed[chosen];
      break;
    }
    // With nothing listed only ESC has an effect; going on would make `listed - 1` below wrap
    // around.
    if (code != kKeyExtended || listed == 0) continue;
    const size_t page = kRows;
    switch (scan) {
      case kScanUp: chosen = chosen > 0 ? chosen - 1 : 0; break;
      case kScanDown: chosen = std::min(chosen + 1, listed - 1); break;
      case kScanPgUp:
        chosen = chosen > page ? chosen - page : 0;
        top = top > page ? top - page : 0;
        break;
      case kScanPgDn:
        chosen = std::min(chosen + page, listed - 1);
        // Top moves with the choice but stops where the last page is full: with 20 listed it goes
        // no further than 7, so PgDn from match 5 at top 0 gives match 18 at top 7.
        top = std::min(top + page, listed > page ? listed - page : 0);
        break;
      case kScanHome: chosen = 0; break;
      case kScanEnd: chosen = listed - 1; break;
      default: break;
    }
  }
  // The full screen has to be the window again before the frame is drawn, since positions count
  // from the window's corner.
  con.ConsoleSetWindow(1, 1, 80, 25);
  // The window lay over the rows' labels too, which only the frame draws.
  DrawScreen(ed);
  return result;
}

}  // namespace quor
