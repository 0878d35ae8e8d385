// SPDX-License-Identifier: MIT
#include "features/journal/journal_feature.h"

#include <string_view>

#include "core/cp437.h"
#include "core/editor.h"
#include "pagefile/range_write.h"
#include "statefiles/file_key.h"
#include "features/journal/journal_store.h"
#include "features/journal/journalled_write.h"
#include "features/journal/saved_changes.h"

namespace quor {
namespace {

constexpr std::string_view kNoJournal = "No journal could be kept, so nothing was written.";
constexpr std::string_view kNoUndo = "The write could not be undone, so nothing was written.";
// The reason must leave the question and its answer on row 23.
constexpr size_t kReasonWidth = 31;
constexpr size_t kUndoReasonWidth = 26;

}  // namespace

void Journal::FileOpened(Editor& ed, const std::string& name) {
  // The title keeps the name as typed; the journal is the file's, by any name.
  if (!ed.State.ReadOnly && !Off) key_ = FileKeyOf(name, ed.File);
}

WriteVerdict Journal::WithoutJournal(Editor& ed, const std::string& problem) {
  if (agreedWithout_) return {};
  const std::string reason = ToScreenText(problem).substr(0, kReasonWidth);
  if (ed.Ask("\aNo journal can be kept (" + reason + "). Save anyway? Y/N:") != Answer::kYes) {
    return {WriteVerdict::Kind::kRefused, std::string(kNoJournal)};
  }
  agreedWithout_ = true;
  return {WriteVerdict::Kind::kLookAgain};
}

// The record of the write, durable in the file's journal before the page is
// written, so that --revert can put back what the page held on disk. Where none
// can be kept the user decides, once for the write: each pass still tries.
WriteVerdict Journal::BeforeWrite(Editor& ed, const FileWrite& write) {
  if (write.Pass == 0) agreedWithout_ = agreedWithoutUndo_ = false;
  pending_.reset();
  range_.reset();
  if (Off) return {};
  if (write.Source != nullptr) return BeforeRangeWrite(ed, write);
  JournalRecord record = RecordOfWrite(ed.File, key_, write.Offset, write.FileLength, write.Before, write.After);
  const Refusal problem = AppendRecord(record);
  if (!problem) {
    pending_ = std::move(record);
    return {};
  }
  return WithoutJournal(ed, *problem);
}

// The entry is made with the first piece's runs; what is looked at here is
// whether it can be: a journal at all, and room for the undo.
WriteVerdict Journal::BeforeRangeWrite(Editor& ed, const FileWrite& write) {
  if (agreedWithout_) return {};
  if (const Refusal problem = WhyNoJournal()) return WithoutJournal(ed, *problem);
  if (!agreedWithoutUndo_) {
    if (const Refusal room = UndoRoom(write.UndoBytes, UndoLimit)) {
      const std::string reason = ToScreenText(*room).substr(0, kUndoReasonWidth);
      if (ed.Ask("\aThis write cannot be undone (" + reason + "). Write anyway? Y/N:") != Answer::kYes) {
        return {WriteVerdict::Kind::kRefused, std::string(kNoUndo)};
      }
      agreedWithoutUndo_ = true;
      return {WriteVerdict::Kind::kLookAgain};
    }
  }
  range_.emplace(RecordOfRange(ed.File, key_, write.FileLength, {write.Offset, write.Length}, *write.Source,
                               write.Label, agreedWithoutUndo_),
                 write.Length <= kRangePiece, UndoLimit, write.UndoBytes);
  return {};
}

Refusal Journal::KeepFrame(Editor&, const FileWrite&, const WriteFrame& frame) {
  return range_ ? range_->Keep(frame) : std::nullopt;
}

Refusal Journal::FramesDurable(Editor&, const FileWrite&) { return range_ ? range_->Durable() : std::nullopt; }

bool Journal::KeepsFrames(const Editor&, const FileWrite&) const { return range_.has_value(); }

void Journal::AfterWrite(Editor&, const FileWrite&, const WriteResult& result) {
  if (pending_) MarkWrite(*pending_, result);
  if (range_) range_->Ended(result);
  pending_.reset();
  range_.reset();
}

}  // namespace quor
