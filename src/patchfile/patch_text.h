// SPDX-License-Identifier: MIT
#pragma once
// What the patch forms share: offsets in refusals, a patch's bytes quoted
// safely, and the changed bytes of a list of runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patchfile/patch_record.h"

namespace quor::patchfile {

// "0x1F400", as the refusals show offsets and lengths.
std::string Hex(uint64_t value);

// At most 24 characters of text from a patch, in quotes, with anything that is
// not printable ASCII as \xNN: a damaged patch cannot put control codes on the terminal.
std::string Quoted(std::string_view text);

// "1 byte", "2 bytes".
std::string ByteCount(uint64_t count);

// The bytes a file read fails on, in the refusals' words.
std::string ReadFailure(int64_t offset, int error);

// The changed bytes of runs, as records of the new bytes: unchanged bytes are
// left out and a record ends there, but for gaps of at most `bridge` unchanged
// bytes that the runs hold, which a form whose records cost more than those
// bytes keeps inside one record (a fill over bytes that already hold its value
// stays one run). Refused where the runs are out of order, overlap, start
// below 0, or hold old and new bytes of different lengths.
PatchRecords ChangedRecords(const std::vector<ChangeRun>& runs, size_t bridge = 0);

}  // namespace quor::patchfile
