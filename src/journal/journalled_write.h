// SPDX-License-Identifier: MIT
#pragma once
// The last steps of a save or an undo, once its record is durable: with the
// file's write turn held, the page is looked at once more, and written only if
// it still holds the bytes the record says it held; then the record is marked
// written, or not written.
#include <string>

#include "core/page_file.h"
#include "journal/journal_record.h"

namespace quor {

struct JournalledWrite {
  enum class Outcome {
    kWritten,
    kChanged,  // the page no longer holds the bytes from before: nothing written
    kShrunk,   // the file no longer covers the page: nothing written
    kGone,     // the file is no longer at its path: nothing written
    kFailed,   // a look or the write failed: Error and Place say which
  };
  Outcome What = Outcome::kWritten;
  int Error = 0;
  std::string Place;
  bool OldBytesBack = true;  // for kFailed: the page holds its bytes from before
};

// Writes the first count bytes of after on page of the file at path, if the
// page still holds those of before there. record is the write's durable
// record, or null for a write without one.
JournalledWrite WriteAfterRecord(const PageFile& file, const std::string& path, int64_t page, int count,
                                 const Page& before, const Page& after, const JournalRecord* record);

}  // namespace quor
