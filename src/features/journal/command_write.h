// SPDX-License-Identifier: MIT
#pragma once
// A write of a range from the command line (--set, --apply): one journal
// entry, as the editor's range writes make, with the runs of each piece
// durable before the piece is written and a mark of how far it went, so that
// --revert undoes it whole, also after a crash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_file.h"
#include "core/range_source.h"
#include "core/refusal.h"

namespace quor {

struct EntryWrite {
  Refusal Refused;          // nothing was written: why no entry with an undo could be kept
  WriteResult Result;       // otherwise what became of the write
  uint64_t Sequence = 0;    // the entry's number, once it was made (nothing to change makes none)
};

// Writes the stretches of the range (in order, inside it) of the file at path
// (open for writing) as source gives them; the bytes between them stay as
// they are and are not read. Its undo needs at most undoBytes, and the undo
// files kept for the file stay within undoLimit.
EntryWrite WriteAsOneEntry(const PageFile& file, const std::string& path, ByteRange range,
                           const std::vector<ByteRange>& stretches, const RangeSource& source, std::string_view label,
                           int64_t undoBytes, int64_t undoLimit);

}  // namespace quor
