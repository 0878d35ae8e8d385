// SPDX-License-Identifier: MIT
#include "journal/journalled_write.h"

#include <algorithm>

#include "journal/journal_store.h"

namespace quor {

JournalledWrite WriteAfterRecord(const PageFile& file, const std::string& path, int64_t page, int count,
                                 const Page& before, const Page& after, const JournalRecord* record) {
  using Outcome = JournalledWrite::Outcome;
  JournalledWrite done;
  {
    const WriteTurn turn(file);
    Page onDisk{};
    const PageLook look = LookBeforeWrite(file, path, page, count, onDisk);
    if (look.Error != 0) {
      done.What = Outcome::kFailed;
      done.Error = look.Error;
      done.Place = look.Place;
    } else if (look.What != PageLook::Found::kReady) {
      done.What = look.What == PageLook::Found::kShrunk ? Outcome::kShrunk : Outcome::kGone;
    } else if (!std::equal(before.begin(), before.begin() + count, onDisk.begin())) {
      // Another program wrote since the record was made: what it holds as the
      // bytes from before is not what the write would go over.
      done.What = Outcome::kChanged;
    } else if (const PageWrite write = WritePageDurably(file, page, after, before, count); write.Error != 0) {
      done.What = Outcome::kFailed;
      done.Error = write.Error;
      done.Place = write.Place;
      done.OldBytesBack = write.OldBytesBack;
    }
  }
  // Where the page may be half new, nothing is marked: the bytes on disk then
  // say what happened, as after a crash.
  if (record != nullptr && (done.What == Outcome::kWritten || done.OldBytesBack)) {
    JournalRecord mark = MarkOf(*record, done.What == Outcome::kWritten);
    AppendRecord(mark);  // evidence only: without it the bytes on disk decide
  }
  return done;
}

}  // namespace quor
