// SPDX-License-Identifier: MIT
#include "features/places/marker_window.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "core/cp437.h"
#include "core/text.h"
#include "features/places/marker_bytes.h"
#include "features/places/places.h"
#include "screen/frame.h"
#include "screen/prompt_line.h"
#include "screen/writers.h"

namespace quor {
namespace {

// Inside the frame, over the grid's rows: as wide as the screen, so that a
// note has room beside the offsets and the bytes.
constexpr int kLeft = 2, kTop = 6, kRight = 79, kBottom = 21;
// A line ends before the window's last column: a write there would wrap.
constexpr size_t kLineWidth = kRight - kLeft;
// Rows count from 1 inside the window. Ten markers from row 3 on reach row 12 at most, and the
// keys stand on the last row, 21 - 6 + 1 = 16.
constexpr int kHeaderRow = 2, kFirstRow = 3, kKeysRow = kBottom - kTop + 1;
constexpr uint8_t kPlainAttr = 7, kChosenAttr = 0x70;
constexpr std::string_view kKeys = "   Up/Down: choose   Enter: go to   Del: remove   ESC: close";

// The least widths, which WidthsOf only widens; 7 is also the length of the heading "decimal".
struct Widths {
  size_t Hex = 8, Decimal = 7;
};

// Fills up with blanks and never cuts: a text wider than width stays whole.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// The sizes are unsigned, so they are compared before subtracting: a text wider than width would
// otherwise ask for a huge run of blanks.
std::string RightAligned(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The columns the widest offset listed needs.
Widths WidthsOf(const MarkerSet& markers) {
  Widths widths;
  for (const auto& marker : markers) {
    if (!marker) continue;
    widths.Hex = std::max(widths.Hex, HexNumber(marker->Offset, 8).size());
    widths.Decimal = std::max(widths.Decimal, std::to_string(marker->Offset).size());
  }
  return widths;
}

// The heading and the marker lines both pass through here, which keeps their columns in line. At
// the least widths this comes to 2 + 2 + 8 + 2 + 7 + 2 + 23 + 2 = 48 characters, leaving 77 - 48 =
// 29 for the note.
std::string Fields(const std::string& number, const std::string& hex, const std::string& decimal,
                   const std::string& bytes, const Widths& w) {
  return RightAligned(number, 2) + "  " + Padded(hex, w.Hex) + "  " + RightAligned(decimal, w.Decimal) + "  " +
         Padded(bytes, kMarkerBytesWidth) + "  ";
}

// A note's control codes show as in a typed line: the character 64 higher, in
// an attribute of their own.
void WriteNote(Console& con, std::string_view note, size_t room, uint8_t attr) {
  for (const char ch : note.substr(0, room)) {
    const auto code = static_cast<uint8_t>(ch);
    // A tab, code 9, is written as 73, the letter I. Setting bit 8 turns attribute 7 into 15, and
    // 0x70 into 0x78 on the chosen line.
    con.TextAttr = code < 32 ? static_cast<uint8_t>(attr | 8) : attr;
    con.ConsoleWrite(static_cast<char>(code < 32 ? code + 64 : code));
  }
  con.TextAttr = attr;
}

// Draws the whole window anew for each key. chosen must be the number of a set marker, as its
// value is read without a check for row 23. The list's window is expected to be in force, and is
// again on return.
void Draw(Editor& ed, const MarkerSet& markers, int chosen) {
  Console& con = ed.Con;
  const Widths widths = WidthsOf(markers);
  const FileBytes bytes(ed);
  con.TextAttr = kPlainAttr;
  con.ConsoleClear();
  con.ConsoleGoTo(1, kHeaderRow);
  WriteText(con, Fields("#", "offset", "decimal", "bytes", widths) + "note");
  int row = kFirstRow;
  for (int n = 0; n < kMarkerCount; ++n, ++row) {
    const std::optional<Marker>& marker = markers[static_cast<size_t>(n)];
    if (!marker) {
      // Takes back the loop's own step, so that an unset marker leaves no empty row.
      --row;
      continue;
    }
    const uint8_t attr = n == chosen ? kChosenAttr : kPlainAttr;
    const std::string fields = Fields(std::to_string(n), HexNumber(marker->Offset, 8),
                                      std::to_string(marker->Offset), MarkerBytes(bytes, marker->Offset), widths);
    con.TextAttr = attr;
    con.ConsoleGoTo(1, row);
    WriteText(con, fields);
    const size_t room = kLineWidth > fields.size() ? kLineWidth - fields.size() : 0;
    WriteNote(con, marker->Note, room, attr);
    // The chosen line is highlighted across the window.
    const size_t drawn = fields.size() + std::min(room, marker->Note.size());
    if (drawn < kLineWidth) WriteText(con, std::string(kLineWidth - drawn, ' '));
    con.TextAttr = kPlainAttr;
  }
  con.ConsoleGoTo(1, kKeysRow);
  WriteText(con, kKeys);
  const CursorLine line = MarkerLine(chosen, *markers[static_cast<size_t>(chosen)]);
  // Row 23 lies outside the list's window, so the whole screen is opened for the prompt line and
  // the list's window put back after it.
  con.ConsoleSetWindow(1, 1, 80, 25);
  ShowPromptLine(con, 15, line.Label, line.Text);
  con.ConsoleSetWindow(kLeft, kTop, kRight, kBottom);
}

// The set marker nearest to from in the direction step, from itself on; -1 for none.
int SetMarkerFrom(const MarkerSet& markers, int from, int step) {
  // A start outside 0 to 9 ends the loop at once with -1, so callers may pass the number beside
  // the first or the last marker.
  for (int n = from; n >= 0 && n < kMarkerCount; n += step) {
    if (markers[static_cast<size_t>(n)]) return n;
  }
  return -1;
}

}  // namespace

// Draws, reads a key and acts on it until chosen is -1 or a key closes the window. The book is
// changed in place by Del, so its markers are asked for again on each pass.
std::optional<int> ChooseMarker(Editor& ed, MarkerBook& book) {
  Console& con = ed.Con;
  BlankBottomRow(con);
  con.ConsoleSetWindow(kLeft, kTop, kRight, kBottom);
  std::optional<int> result;
  Refusal refused;
  int chosen = SetMarkerFrom(book.Markers(), 0, 1);
  while (chosen >= 0) {
    Draw(ed, book.Markers(), chosen);
    const uint8_t code = con.ConsoleGetKey();
    // An extended key arrives as two codes; the second must be taken here, or the next pass would
    // read it as a key of its own.
    const uint8_t scan = code == kKeyExtended ? con.ConsoleGetKey() : 0;
    if (code == kKeyEsc) break;
    if (code == kKeyEnter) {
      if (book[chosen]->Offset < ed.State.FileSize) {
        result = chosen;
        break;
      }
      ed.Ui.Beep();
    }
    // Enter on a marker past the end comes here too after its beep, and the window stays open.
    if (code != kKeyExtended) continue;
    const MarkerSet& markers = book.Markers();
    if (scan == kScanUp || scan == kScanDown) {
      const int next = SetMarkerFrom(markers, chosen + (scan == kScanUp ? -1 : 1), scan == kScanUp ? -1 : 1);
      // -1 means there is no set marker further that way: the choice stays where it is.
      if (next >= 0) chosen = next;
    } else if (scan == kScanHome || scan == kScanEnd) {
      chosen = scan == kScanHome ? SetMarkerFrom(markers, 0, 1) : SetMarkerFrom(markers, kMarkerCount - 1, -1);
    } else if (scan == kScanDel) {
      con.ConsoleSetWindow(1, 1, 80, 25);
      const bool yes = ed.Ask("Remove marker " + std::to_string(chosen) + "? Y/N:") == Answer::kYes;
      con.ConsoleSetWindow(kLeft, kTop, kRight, kBottom);
      if (!yes) continue;
      // A refusal does not end the loop, since the removal holds for this run. The latest one is
      // kept and told after the window has closed.
      if (Refusal problem = book.Change(chosen, std::nullopt)) refused = problem;
      // chosen is now empty, so the search starts there: with 1, 3 and 7 set, removing 3 chooses
      // 7, and removing 7 then chooses 1. With none left both searches give -1, which ends the
      // loop.
      const int after = SetMarkerFrom(book.Markers(), chosen, 1);
      chosen = after >= 0 ? after : SetMarkerFrom(book.Markers(), chosen, -1);
    }
  }
  con.ConsoleSetWindow(1, 1, 80, 25);
  // The window lay over the rows' labels too, which only the frame draws.
  DrawScreen(ed);
  if (refused) ed.Ui.Notice("The markers cannot be kept (" + ToScreenText(*refused) + ")");
  return result;
}

}  // namespace quor
