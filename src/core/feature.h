// SPDX-License-Identifier: MIT
#pragma once
// What the page model tells the features beyond the design, and what they give
// it. A feature is one object with its own state, installed by the wiring in
// one line (Install): its rows join the command table, its help lines the help
// window, and from then on its hooks hear of the file, the pages and the
// writes. Every hook does nothing unless the feature overrides it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/page_file.h"
#include "core/range_source.h"
#include "core/refusal.h"

namespace quor {

struct Editor;

// A write of bytes over the file in place, as a save makes it: a page's
// PageLength bytes. A write of a range larger than a page (a block's fill or
// copy, a replace-all, a scripted patch) is one FileWrite for the whole range,
// so that the journal keeps one entry for it; its bytes come from Source a
// piece at a time, each run is heard of (KeepFrame) before it is written, and
// the model makes the checks of a save for every piece it writes.
struct FileWrite {
  int64_t Offset = 0;      // the file offset of the first byte written
  int64_t Length = 0;      // how many bytes are written
  int64_t FileLength = 0;  // the file's length at the last look
  // The bytes there at the last look, which the user has agreed to write over,
  // and the bytes to be written, Length of each; empty for a range.
  std::span<const uint8_t> Before;
  std::span<const uint8_t> After;
  // 0 at the first look; every answer sends the write through the checks
  // again, and every pass is a new attempt at the same write.
  int Pass = 0;
  // For a range: where its new bytes come from, what it is in a few words
  // ("fill with 00 FF", for the journal's listing), and the most its undo can
  // need (the bytes from before, and the new ones unless Source repeats a pattern).
  const RangeSource* Source = nullptr;
  std::string_view Label = {};
  int64_t UndoBytes = 0;
};

// What a hook says of a write about to be made.
struct WriteVerdict {
  enum class Kind {
    kWrite,      // go on
    kLookAgain,  // an answer was given: the checks are made again before the write
    kRefused,    // nothing is written; Why says so on row 23
  };
  Kind What = Kind::kWrite;
  std::string Why = {};
};

// Row 25 as the features fill it: the value row's view from column 1, and a
// tail (the compare's) from column kBottomRowTailColumn.
struct BottomRowText {
  std::string View;
  std::string Tail;
};
// Column 80 of the bottom row is never written: the cursor would pass the
// screen's edge there, and the screen would scroll.
inline constexpr int kBottomRowWidth = 79;
inline constexpr int kBottomRowViewWidth = 58;
inline constexpr int kBottomRowTailColumn = kBottomRowViewWidth + 2;
inline constexpr int kBottomRowTailWidth = kBottomRowWidth - kBottomRowViewWidth - 1;

// What row 23 says of the byte under the cursor in place of the key summary
// (a marker's number and note), drawn as a prompt and its field are.
struct CursorLine {
  std::string Label;
  std::string Text;
};

// The bytes at the cursor read as one unsigned number, as the value row reads
// one: Width bytes in its byte order; Whole is false where the file ends first.
struct CursorNumber {
  int Width = 4;
  bool Whole = false;
  uint64_t Value = 0;
};

// The free end of the title bar: a note there is right-aligned in this many
// columns, after the version, with two blanks at least before it.
inline constexpr size_t kTitleNoteWidth = 34;

class Feature {
 public:
  virtual ~Feature() = default;

  // Its rows of the command table, and its lines for the help window's pages
  // after the first (a group begins with a blank line).
  virtual std::vector<Command> Commands() { return {}; }
  virtual std::vector<std::string_view> HelpLines() const { return {}; }

  // The edited file is open by this name, and FileSize and LastPage are known.
  virtual void FileOpened(Editor&, const std::string& /*name*/) {}
  // Page is the one in memory now: PageBuffer, DiskPage, PageLength, LoadedPage.
  virtual void PageLoaded(Editor&, int64_t /*page*/) {}
  // Bytes are about to be written, as the last look found the file. The
  // journal records the write here; a hook may ask through the seam.
  virtual WriteVerdict BeforeWrite(Editor&, const FileWrite&) { return {}; }
  // What became of a write that no hook refused.
  virtual void AfterWrite(Editor&, const FileWrite&, const WriteResult&) {}
  // A range write: this run of it is about to be written. A refusal stops the
  // write before the piece the run is in.
  virtual Refusal KeepFrame(Editor&, const FileWrite&, const WriteFrame&) { return std::nullopt; }
  // Every run heard of so far must be durable now: their writes follow.
  virtual Refusal FramesDurable(Editor&, const FileWrite&) { return std::nullopt; }
  // Whether it keeps the runs of this range write; where none does, each
  // piece is read and written in one pass, nothing heard of before.
  virtual bool KeepsFrames(const Editor&, const FileWrite&) const { return false; }

  // The attribute bits that mark the page's byte at offset (a background that
  // nothing else uses), or 0.
  virtual uint8_t ByteMark(const Editor&, int /*offset*/) const { return 0; }
  // A glyph for the blank after the byte's value in the hex and decimal
  // columns, which no attribute of another mark can hide, or 0.
  virtual char ByteTag(const Editor&, int /*offset*/) const { return 0; }
  // What row 23 says of the byte under the cursor between keys, or nothing.
  virtual std::optional<CursorLine> LineAtCursor(const Editor&) const { return std::nullopt; }
  // The bytes at the cursor as a number, where this feature reads them as one.
  virtual std::optional<CursorNumber> NumberAtCursor(const Editor&) const { return std::nullopt; }
  // Fills its part of row 25.
  virtual void BottomRow(const Editor&, BottomRowText&) const {}
  // What the free end of the title bar says, or nothing.
  virtual std::string TitleNote(const Editor&) const { return {}; }
  // The cursor is about to jump (a search, a go-to, Ctrl-Home, Ctrl-End, a
  // walk to a difference) from this file offset.
  virtual void Jumping(Editor&, int64_t /*from*/) {}
  // Whether it meets a command's need (a compared file).
  virtual bool Meets(NeedSet /*need*/, const Editor&) const { return false; }
  // The range of the file the user has marked and shows (a block), whose sums
  // a typed value can be.
  virtual std::optional<ByteRange> MarkedRange(const Editor&) const { return std::nullopt; }
};

// Puts the feature's rows and help lines into the editor's table and its hooks
// on the editor's list.
void Install(Editor& ed, Feature& feature);

// The model's side: each tells every installed feature, in the order installed.
void TellFileOpened(Editor& ed, const std::string& name);
void TellPageLoaded(Editor& ed, int64_t page);
// The first verdict that is not kWrite, or kWrite.
WriteVerdict AskBeforeWrite(Editor& ed, const FileWrite& write);
void TellAfterWrite(Editor& ed, const FileWrite& write, const WriteResult& result);
// The first refusal, or none.
Refusal AskKeepFrame(Editor& ed, const FileWrite& write, const WriteFrame& frame);
Refusal AskFramesDurable(Editor& ed, const FileWrite& write);
bool AnyKeepsFrames(const Editor& ed, const FileWrite& write);
uint8_t ByteMarkOf(const Editor& ed, int offset);
// The first feature's tag, line or number that there is.
char ByteTagOf(const Editor& ed, int offset);
std::optional<CursorLine> LineAtCursorOf(const Editor& ed);
std::optional<CursorNumber> NumberAtCursorOf(const Editor& ed);
BottomRowText BottomRowOf(const Editor& ed);
std::string TitleNoteOf(const Editor& ed);
// The cursor is about to jump from where it stands.
void TellJumping(Editor& ed);
bool NeedMet(const Editor& ed, NeedSet need);
// The first feature's marked range, or none.
std::optional<ByteRange> MarkedRangeOf(const Editor& ed);

}  // namespace quor
