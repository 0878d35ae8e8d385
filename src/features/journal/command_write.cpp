// SPDX-License-Identifier: MIT
#include "features/journal/command_write.h"

#include "pagefile/range_write.h"
#include "statefiles/file_key.h"
#include "features/journal/journal_store.h"
#include "features/journal/range_entry.h"

namespace quor {
namespace {

// Writes a range of a file as one journal entry. WriteAsOneEntry first asks whether a journal and
// the undo can be kept, then has WriteRange do the write while EntryKeeper passes its calls on to
// the RangeEntry, and last tells the entry how the write ended. EntryKeeper holds only a
// reference, so the entry must outlive it.
class EntryKeeper : public FrameKeeper {
 public:
  explicit EntryKeeper(RangeEntry& entry) : entry_(entry) {}
  Refusal Keep(const WriteFrame& frame) override { return entry_.Keep(frame); }
  Refusal Durable() override { return entry_.Durable(); }

 private:
  RangeEntry& entry_;
};

}  // namespace

EntryWrite WriteAsOneEntry(const PageFile& file, const std::string& path, ByteRange range,
                           const std::vector<ByteRange>& stretches, const RangeSource& source, std::string_view label,
                           int64_t undoBytes, int64_t undoLimit) {
  EntryWrite made;
  if (const Refusal problem = WhyNoJournal()) {
    made.Refused = "no journal can be kept (" + *problem + ")";
    return made;
  }
  if (const Refusal room = UndoRoom(undoBytes, undoLimit)) {
    made.Refused = "it could not be undone (" + *room + ")";
    return made;
  }
  int64_t length = 0;
  if (const int error = file.Length(length); error != 0) {
    // This is no refusal to keep an undo, so it goes into Result and Refused stays empty; a caller
    // has to look at both.
    made.Result = {WriteResult::Outcome::kFailed, error, "length of the file"};
    return made;
  }
  RangeEntry entry(RecordOfRange(file, FileKeyOf(path, file), length, range, source, label, false),
                   range.Length <= kRangePiece && stretches.size() == 1, undoLimit, undoBytes);
  EntryKeeper keeper(entry);
  // The source names the stretches the write reads (NextChange).
  made.Result = WriteRange(file, path, range, source, &keeper, {});
  // Called for a failed write as well as for a whole one.
  entry.Ended(made.Result);
  made.Sequence = entry.Sequence();
  return made;
}

}  // namespace quor
