// SPDX-License-Identifier: MIT
#pragma once
// The journal's entry for one range write, while it is made: its runs are
// kept in the record while they are few and the write is one piece, in an
// undo file of their own beyond; the record itself is made durable with the
// first piece's runs, before anything is written, and marked with how far the
// write went once it ends.
#include <cstdint>
#include <string>

#include "core/page_file.h"
#include "core/range_source.h"
#include "core/refusal.h"
#include "pagefile/range_write.h"
#include "statefiles/state_folder.h"
#include "features/journal/journal_record.h"

namespace quor {

// It is a FrameKeeper, so a command without a terminal hands it to WriteRange as it is.
class RangeEntry : public FrameKeeper {
 public:
  // For the write that record (RecordOfRange) describes; its runs may stay in
  // the record when it is one piece. The undo files kept for the file stay
  // within undoLimit with this one's undoNeed bytes. Without an undo (the
  // user agreed to that), only the record is kept.
  RangeEntry(JournalRecord record, bool onePiece, int64_t undoLimit, int64_t undoNeed);

  Refusal Keep(const WriteFrame& frame) override;
  // Every run so far durable, and the record too, the first time.
  Refusal Durable() override;
  // Marks the record with how far the write went, once it was made durable.
  void Ended(const WriteResult& result);
  // The entry's number in the journal once it is there, or 0.
  uint64_t Sequence() const { return appended_ ? record_.Sequence : 0; }

 private:
  Refusal ToUndoFile();

  JournalRecord record_;
  bool onePiece_;
  int64_t undoLimit_;
  int64_t undoNeed_;
  bool appended_ = false;
  bool folderSynced_ = false;
  std::string pending_;  // runs not yet in the undo file, while they may stay in the record
  Descriptor dir_, undo_;
  uint64_t undoSize_ = 0;
};

// The record of a range write, with the file's identity and the write's label and pattern.
JournalRecord RecordOfRange(const PageFile& file, const std::string& key, int64_t fileSize, ByteRange range,
                            const RangeSource& source, std::string_view label, bool noUndo);

}  // namespace quor
