// SPDX-License-Identifier: MIT
// Ctrl-K C, F and R: writes of a range over the edited file, each asked for
// with its exact extent and journalled as one entry.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/cp437.h"
#include "core/cursor.h"
#include "core/system_error.h"
#include "core/text.h"
#include "pagefile/range_save.h"
#include "search/hex_search.h"
#include "features/blocks/block_names.h"
#include "features/blocks/block_sources.h"
#include "features/blocks/blocks.h"

namespace quor {
namespace {

// "Fill with:" ends at column 13; the field runs to column 78, as Shift-F7's.
constexpr int kPatternField = 65;
// "Read file:" and "Write block to:": the longer prompt's field runs to column 78.
constexpr int kNameField = 60;
// Row 23 from column 3, with the one column of a question's answer.
constexpr size_t kQuestionWidth = 75;
// A name in a message.
constexpr size_t kNameInMessage = 24;
// A name beside two lengths: with 10 digits each, the refusal fills row 23.
constexpr size_t kNameInRefusal = 16;

std::string Bytes(int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// How many bytes are left from the cursor to the end of the file, for a
// refusal that must stand whole on row 23 beside a name and a length.
std::string Left(const EditorState& s) {
  const int64_t left = s.FileSize - CursorAt(s);
  return std::to_string(left) + (left == 1 ? " is" : " are") + " left from the cursor";
}

// Whether fd and other are one file (a device by any of its nodes).
bool SameFile(int fd, int other) {
  struct stat a, b;
  if (::fstat(fd, &a) != 0 || ::fstat(other, &b) != 0) return false;
  if (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Reason(int error) {
  return error == kNotEditableError ? "not a regular file or block device" : ToScreenText(SystemErrorText(error));
}

void Done(Editor& ed, RangeSaveOutcome outcome, std::string label, std::string text) {
  if (outcome == RangeSaveOutcome::kWritten) ed.Ui.Note(std::move(label), std::move(text));
}

}  // namespace

void Blocks::Copy(Editor& ed) {
  const std::optional<ByteRange> block = Shown(ed);
  if (!block) return;
  const auto& s = ed.State;
  const ByteRange to{CursorAt(s), block->Length};
  if (to.Offset + to.Length > s.FileSize) {
    return ed.Ui.Notice("The copy needs " + Bytes(to.Length) + "; " + Left(s));
  }
  if (to.Offset == block->Offset) return ed.Ui.Notice("The block is at the cursor already: nothing to copy");
  const CopySource source(ed.File.Descriptor(), block->Offset, to.Offset, true, "the file");
  const RangeSaveOutcome outcome = SaveRange(
      ed, {to, &source, "Copy " + Bytes(to.Length) + " " + RangeText(*block) + " to " + RangeText(to) + "? Y/N:",
           "copy from 0x" + HexNumber(block->Offset, 8), UndoBytesOf(to.Length, true)});
  Done(ed, outcome, "Copied: ", Bytes(to.Length) + " to " + RangeText(to));
}

void Blocks::Fill(Editor& ed) {
  const std::optional<ByteRange> block = Shown(ed);
  if (!block) return;
  ed.State.Redraw = true;
  const auto pattern = [](const std::string& text) {
    const std::optional<HexText> hex = BytesFromHex(text);
    if (!hex || hex->Bytes.empty()) return std::optional<std::vector<uint8_t>>();
    for (const bool any : hex->Any) {
      if (any) return std::optional<std::vector<uint8_t>>();
    }
    return std::optional(std::vector<uint8_t>(hex->Bytes.begin(), hex->Bytes.end()));
  };
  const TypedLine typed = ed.Type("Fill with:", FillText, kPatternField,
                                  [&](const std::string& text) { return pattern(text).has_value(); });
  FillText = typed.Text;
  if (typed.Escaped) return;
  const std::vector<uint8_t> bytes = *pattern(typed.Text);
  const std::string pairs = HexPairs(std::string(bytes.begin(), bytes.end()), {}, kPatternField);
  const FillSource source(bytes, block->Offset);
  const RangeSaveOutcome outcome = SaveRange(
      ed, {*block, &source, "Fill " + Bytes(block->Length) + " " + RangeText(*block) + "? Y/N:", "fill with " + pairs,
           UndoBytesOf(block->Length, false)});
  Done(ed, outcome, "Filled: ", Bytes(block->Length) + " " + RangeText(*block) + " with " + pairs);
}

void Blocks::Read(Editor& ed) {
  auto& s = ed.State;
  s.Redraw = true;
  const TypedLine typed = ed.Type("Read file:", FileText, kNameField);
  FileText = typed.Text;
  if (typed.Escaped) return;
  const std::optional<std::string> path = PathOfTypedName(ed, typed.Text);
  if (!path) return;
  const std::string name = DisplayName(*path, kNameInMessage);
  PageFile other;
  if (const int error = other.Open(*path, PageFile::Access::kReadOnly); error != 0) {
    return ed.Ui.Notice("Could not read " + name + ": " + Reason(error));
  }
  int64_t size = 0;
  if (const int error = other.Length(size); error != 0)
    return ed.Ui.Notice("Could not read " + name + ": " + Reason(error));
  if (size == 0) return ed.Ui.Notice(name + " is empty: nothing to read");
  const ByteRange to{CursorAt(s), size};
  if (to.Offset + size > s.FileSize) {
    return ed.Ui.Notice(DisplayName(*path, kNameInRefusal) + " has " + Bytes(size) + "; " + Left(s));
  }
  const CopySource source(other.Descriptor(), 0, to.Offset, SameFile(ed.File.Descriptor(), other.Descriptor()),
                          ToScreenText(*path));
  const std::string before = "Read " + Bytes(size) + " of ", after = " over " + RangeText(to) + "? Y/N:";
  const size_t room =
      kQuestionWidth > before.size() + after.size() + 8 ? kQuestionWidth - before.size() - after.size() : 8;
  const RangeSaveOutcome outcome = SaveRange(
      ed, {to, &source, before + DisplayName(*path, room) + after, "read from " + *path, UndoBytesOf(size, true)});
  Done(ed, outcome, "Read: ", Bytes(size) + " of " + name + " over " + RangeText(to));
}

}  // namespace quor
