// SPDX-License-Identifier: MIT
#pragma once
// The journal's side of a write once its record is durable: after the last
// look and the write under the file's write turn, the record is marked written,
// or not written.
#include <string>

#include "core/page_file.h"
#include "features/journal/journal_record.h"

namespace quor {

// Appends the mark of what became of record's write. Where the page may be
// half new, nothing is marked: the bytes on disk then say what happened, as
// after a crash.
void MarkWrite(const JournalRecord& record, const WriteResult& result);

// Writes the first count bytes of after on page of the file at path, if the
// page still holds those of before there, and marks record (a durable record of
// the write) with what became of it.
WriteResult WriteAfterRecord(const PageFile& file, const std::string& path, int64_t page, int count,
                             const Page& before, const Page& after, const JournalRecord& record);

}  // namespace quor
