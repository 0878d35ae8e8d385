// SPDX-License-Identifier: MIT
#include "features/journal/journalled_write.h"

#include "features/journal/journal_store.h"

namespace quor {

// Makes a page write and then journals its outcome, in that order, so a crash between the two
// leaves a record without a mark, not one with a false mark. A mark that cannot be appended does
// not change the result returned.
void MarkWrite(const JournalRecord& record, const WriteResult& result) {
  const bool written = result.What == WriteResult::Outcome::kWritten;
  if (!written && !result.OldBytesBack) return;
  JournalRecord mark = MarkOf(record, written);
  AppendRecord(mark);  // evidence only: without it the bytes on disk decide
}

WriteResult WriteAfterRecord(const PageFile& file, const std::string& path, int64_t page, int count,
                             const Page& before, const Page& after, const JournalRecord& record) {
  const WriteResult done = WriteIfStillAsSeen(file, path, page, count, before, after);
  MarkWrite(record, done);
  return done;
}

}  // namespace quor
