// SPDX-License-Identifier: MIT
#include "features/blocks/blocks.h"

#include <algorithm>

#include "core/cursor.h"
#include "core/editor.h"
#include "core/text.h"
#include "pagefile/range_save.h"

namespace quor {
namespace {

// Everything here derives from two inclusive end offsets and a hidden flag. MarkedRange turns them
// into an offset and length anew on each call, so the byte marks, the title note and the commands
// agree on one extent. Copy, fill and sums get the block through Shown, which puts up a notice
// when there is none to work on. FileOpened forgets the ends, since offsets marked in one file
// mean nothing in the next.
const PcKey kCtrlK = Plain(CtrlKey('K'));

}  // namespace

std::vector<Command> Blocks::Commands() {
  // The parameter refers to the member Begin or End, so the handler's reference stays good after
  // mark returns. The handlers also hold this, so the commands must not outlive the object.
  const auto mark = [this](std::optional<int64_t>& end) {
    return [this, &end](Editor& ed) {
      end = CursorAt(ed.State);
      // Marking an end brings a hidden block back, so the new mark can be seen.
      Hidden = false;
      ed.State.Redraw = true;
    };
  };
  const auto run = [this](void (Blocks::*command)(Editor&)) {
    return [this, command](Editor& ed) { (this->*command)(ed); };
  };
  // B, K, C and R use the cursor's offset and so need a byte under it; F and S work from the
  // marked ends alone.
  return {
      // Each of its second keys is named with it ("Ctrl-K B/K") on the help window.
      {PrefixKey(kCtrlK), kNeedsNothing, {}, "Ctrl-K", "Ctrl-K", "Block:"},
      {AfterPrefix(kCtrlK, 'B'), kNeedsByte, mark(Begin), "Ctrl-K B/K", "Ctrl-K B", "B begin"},
      {AfterPrefix(kCtrlK, 'K'), kNeedsByte, mark(End), "Ctrl-K B/K", "Ctrl-K K", "K end"},
      {AfterPrefix(kCtrlK, 'H'), kNeedsNothing,
       [this](Editor& ed) {
         Hidden = !Hidden;
         ed.State.Redraw = true;
       },
       "Ctrl-K H", "Ctrl-K H", "H hide"},
      {AfterPrefix(kCtrlK, 'C'), kNeedsByte | kNeedsWritableFile, run(&Blocks::Copy), "Ctrl-K C", "Ctrl-K C",
       "C copy", "View only: the block cannot be copied over the file"},
      {AfterPrefix(kCtrlK, 'W'), kNeedsNothing, run(&Blocks::Write), "Ctrl-K W", "Ctrl-K W", "W write"},
      {AfterPrefix(kCtrlK, 'R'), kNeedsByte | kNeedsWritableFile, run(&Blocks::Read), "Ctrl-K R", "Ctrl-K R",
       "R read", "View only: no file can be read over this one"},
      {AfterPrefix(kCtrlK, 'F'), kNeedsWritableFile, run(&Blocks::Fill), "Ctrl-K F", "Ctrl-K F", "F fill",
       "View only: the block cannot be filled"},
      {AfterPrefix(kCtrlK, 'S'), kNeedsNothing, run(&Blocks::Sums), "Ctrl-K S", "Ctrl-K S", "S sums"},
  };
}

std::vector<std::string_view> Blocks::HelpLines() const {
  return {
      "",
      "   Ctrl-K B/K    : the block begins/ends at the cursor",
      "   Ctrl-K H      : hide the block, or show it again",
      "   Ctrl-K C      : copy the block over the bytes from",
      "                   the cursor",
      "   Ctrl-K W      : write the block to a file",
      "   Ctrl-K R      : read a file over the bytes from the",
      "                   cursor",
      "   Ctrl-K F      : fill the block with hex bytes, as DE AD",
      "   Ctrl-K S      : the block's sums, CRC-32 to SHA-256",
  };
}

void Blocks::FileOpened(Editor&, const std::string&) {
  Begin.reset();
  End.reset();
  Hidden = false;
}

std::optional<ByteRange> Blocks::MarkedRange(const Editor&) const {
  if (!Begin || !End || Hidden) return std::nullopt;
  // The ends may be marked in either order: begin 1FFF and end 1000 give offset 1000 and 1FFF -
  // 1000 + 1 = 4096 bytes. Equal ends give one byte, so a range is never empty.
  const int64_t first = std::min(*Begin, *End), last = std::max(*Begin, *End);
  return ByteRange{first, last - first + 1};
}

std::optional<ByteRange> Blocks::Shown(Editor& ed) const {
  if (!Begin || !End) {
    ed.Ui.Notice("No block is marked: Ctrl-K B marks its begin, Ctrl-K K its end");
  } else if (Hidden) {
    ed.Ui.Notice("The block is hidden: Ctrl-K H shows it again");
  }
  // Empty in just the two cases told above, so a caller can return without a message of its own.
  return MarkedRange(ed);
}

uint8_t Blocks::ByteMark(const Editor& ed, int offset) const {
  const std::optional<ByteRange> block = MarkedRange(ed);
  const int64_t at = ed.State.LoadedPage * PAGE_SIZE + offset;
  return block && at >= block->Offset && at <= block->Last() ? kBlockMark : 0;
}

std::string Blocks::TitleNote(const Editor& ed) const {
  if (Hidden) return {};
  if (const std::optional<ByteRange> block = MarkedRange(ed)) return BlockNote(*block, kTitleNoteWidth);
  if (Begin) return "block begins at " + HexNumber(*Begin, 8);
  if (End) return "block ends at " + HexNumber(*End, 8);
  return {};
}

// Tries the forms from longest to shortest: 4096 bytes from 00001000 take 35, 30 or 24 characters,
// so a width of 32 gets the second.
std::string BlockNote(ByteRange block, size_t width) {
  const std::string extent = RangeText(block), length = std::to_string(block.Length);
  for (std::string note : {"block " + extent + ", " + length + (block.Length == 1 ? " byte" : " bytes"),
                           "block " + extent + " (" + length + ")", extent + " (" + length + ")"}) {
    if (note.size() <= width) return note;
  }
  return extent.substr(0, width);
}

}  // namespace quor
