// SPDX-License-Identifier: MIT
#include "features/journal/range_entry.h"

#include <unistd.h>

#include <cerrno>

#include "features/journal/journal_store.h"
#include "features/journal/range_frames.h"
#include "features/journal/saved_changes.h"

namespace quor {

RangeEntry::RangeEntry(JournalRecord record, bool onePiece, int64_t undoLimit, int64_t undoNeed)
    : record_(std::move(record)), onePiece_(onePiece), undoLimit_(undoLimit), undoNeed_(undoNeed) {}

Refusal RangeEntry::Keep(const WriteFrame& frame) {
  if ((record_.Flags & JournalRecord::kNoUndo) != 0) return std::nullopt;
  // A fill's new bytes are its pattern's.
  const std::string run = EncodeFrame(frame, record_.Pattern.empty());
  if (undo_.Get() < 0 && onePiece_ && pending_.size() + run.size() <= kMaxRecordFrames) {
    pending_ += run;
    return std::nullopt;
  }
  if (appended_ && undo_.Get() < 0) return "the write did not keep to one piece";
  if (undo_.Get() < 0) {
    if (Refusal problem = ToUndoFile()) return problem;
  }
  if (const int error = WriteWhole(undo_.Get(), run, static_cast<off_t>(undoSize_)); error != 0) {
    return Reason(error);
  }
  undoSize_ += run.size();
  return std::nullopt;
}

Refusal RangeEntry::ToUndoFile() {
  if (Refusal problem = CreateUndoFile(record_.Path, record_.UndoFile, dir_, undo_)) return problem;
  if (const int error = WriteWhole(undo_.Get(), pending_, 0); error != 0) return Reason(error);
  undoSize_ = pending_.size();
  pending_.clear();
  return std::nullopt;
}

Refusal RangeEntry::Durable() {
  if (undo_.Get() >= 0) {
    if (const int error = SyncData(undo_.Get()); error != 0) return Reason(error);
    // The undo file's name must be as durable as its bytes.
    if (!folderSynced_ && ::fsync(dir_.Get()) != 0) return Reason(errno);
    folderSynced_ = true;
  }
  if (appended_) return std::nullopt;
  if (undo_.Get() < 0) record_.Frames = std::move(pending_);
  // The older undos give way to this one, the oldest first, within the limit.
  if (!record_.UndoFile.empty()) DropUndoFiles(record_.Path, undoLimit_ - undoNeed_);
  if (Refusal problem = AppendRecord(record_)) return problem;
  appended_ = true;
  return std::nullopt;
}

void RangeEntry::Ended(const WriteResult& result) {
  if (!appended_) return;
  JournalRecord mark =
      RangeMarkOf(record_, result.What == WriteResult::Outcome::kWritten ? record_.Length : result.Done);
  AppendRecord(mark);  // evidence only: without it the entry reads as cut short by a crash
}

JournalRecord RecordOfRange(const PageFile& file, const std::string& key, int64_t fileSize, ByteRange range,
                            const RangeSource& source, std::string_view label, bool noUndo) {
  JournalRecord r = RecordOfWrite(file, key, range.Offset, fileSize, {}, {});
  r.What = JournalRecord::Kind::kRange;
  r.Length = range.Length;
  r.Flags = static_cast<uint8_t>((source.Backward() ? JournalRecord::kBackward : 0) |
                                 (noUndo ? JournalRecord::kNoUndo : 0));
  r.Label = std::string(label.substr(0, kMaxRecordText));
  // A pattern too long for the record leaves the new bytes to be kept as they are.
  const std::span<const uint8_t> pattern = source.Pattern();
  if (pattern.size() <= kMaxRecordText) r.Pattern.assign(pattern.begin(), pattern.end());
  return r;
}

}  // namespace quor
