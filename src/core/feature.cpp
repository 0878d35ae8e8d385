// SPDX-License-Identifier: MIT
#include "core/feature.h"

#include "core/editor.h"

namespace quor {
namespace {

// What the first feature that has something to say says: a tag, a line, a number.
template <typename Ask>
auto FirstOf(const Editor& ed, Ask ask) -> decltype(ask(*ed.Features.front())) {
  // The call on front() in the return type is never evaluated, so an empty list is fine: the loop
  // is skipped and the result is 0 or an empty optional.
  for (const Feature* f : ed.Features) {
    // A char counts as said when it is not 0, an optional when it holds something, so a
    // CursorNumber whose Value is 0 still wins.
    if (auto said = ask(*f)) return said;
  }
  return {};
}

}  // namespace

void Install(Editor& ed, Feature& feature) {
  ed.Commands.Add(feature.Commands(), feature.HelpLines());
  // Only the pointer is kept, so the feature must outlive its use through ed. The order here
  // decides who is asked first, and a hook must not install another feature: push_back can
  // invalidate the loop that called it.
  ed.Features.push_back(&feature);
}

void TellFileOpened(Editor& ed, const std::string& name) {
  for (Feature* f : ed.Features) f->FileOpened(ed, name);
}

void TellPageLoaded(Editor& ed, int64_t page) {
  for (Feature* f : ed.Features) f->PageLoaded(ed, page);
}

WriteVerdict AskBeforeWrite(Editor& ed, const FileWrite& write) {
  for (Feature* f : ed.Features) {
    // Features after this one do not hear of this pass, while those before it have already
    // answered kWrite.
    if (WriteVerdict verdict = f->BeforeWrite(ed, write); verdict.What != WriteVerdict::Kind::kWrite) return verdict;
  }
  return {};
}

void TellAfterWrite(Editor& ed, const FileWrite& write, const WriteResult& result) {
  for (Feature* f : ed.Features) f->AfterWrite(ed, write, result);
}

Refusal AskKeepFrame(Editor& ed, const FileWrite& write, const WriteFrame& frame) {
  for (Feature* f : ed.Features) {
    // Features earlier in the list have already accepted this run when a later one refuses it.
    if (Refusal no = f->KeepFrame(ed, write, frame)) return no;
  }
  return std::nullopt;
}

Refusal AskFramesDurable(Editor& ed, const FileWrite& write) {
  for (Feature* f : ed.Features) {
    if (Refusal no = f->FramesDurable(ed, write)) return no;
  }
  return std::nullopt;
}

bool AnyKeepsFrames(const Editor& ed, const FileWrite& write) {
  for (const Feature* f : ed.Features) {
    if (f->KeepsFrames(ed, write)) return true;
  }
  return false;
}

uint8_t ByteMarkOf(const Editor& ed, int offset) {
  uint8_t mark = 0;
  // Marks combine instead of competing: 0x10 from one feature and 0x40 from another give 0x50.
  for (const Feature* f : ed.Features) mark |= f->ByteMark(ed, offset);
  return mark;
}

char ByteTagOf(const Editor& ed, int offset) {
  return FirstOf(ed, [&](const Feature& f) { return f.ByteTag(ed, offset); });
}

std::optional<CursorLine> LineAtCursorOf(const Editor& ed) {
  return FirstOf(ed, [&](const Feature& f) { return f.LineAtCursor(ed); });
}

std::optional<CursorNumber> NumberAtCursorOf(const Editor& ed) {
  return FirstOf(ed, [&](const Feature& f) { return f.NumberAtCursor(ed); });
}

BottomRowText BottomRowOf(const Editor& ed) {
  BottomRowText row;
  // All features fill the same row, so a later one can overwrite an earlier one's text.
  for (const Feature* f : ed.Features) f->BottomRow(ed, row);
  return row;
}

std::string TitleNoteOf(const Editor& ed) {
  for (const Feature* f : ed.Features) {
    if (std::string note = f->TitleNote(ed); !note.empty()) return note;
  }
  return {};
}

void TellJumping(Editor& ed) {
  // Must run before the cursor moves: page 2 with cursor offset 5 gives 2 * 128 + 5 = 261.
  const int64_t from = ed.State.CurrentPage * PAGE_SIZE + ed.State.CursorOffset;
  for (Feature* f : ed.Features) f->Jumping(ed, from);
}

bool NeedMet(const Editor& ed, NeedSet need) {
  for (const Feature* f : ed.Features) {
    // The whole set goes to each feature, so one of them must meet it alone.
    if (f->Meets(need, ed)) return true;
  }
  return false;
}

std::optional<ByteRange> MarkedRangeOf(const Editor& ed) {
  for (const Feature* f : ed.Features) {
    if (std::optional<ByteRange> range = f->MarkedRange(ed)) return range;
  }
  return std::nullopt;
}

}  // namespace quor
