// SPDX-License-Identifier: MIT
#pragma once
// IPS patches: "PATCH", records of a 3-byte offset and a 2-byte size (both
// big-endian) and that many bytes, or a size of 0 and then a 2-byte count and
// one byte to repeat (RLE), and "EOF". Offsets stop below 16 MiB, and a record
// cannot begin at 0x454F46, which reads as "EOF".
#include <string_view>
#include <vector>

#include "patchfile/patch_record.h"

namespace quor {

// Refused: a missing header or EOF, a record cut short, a run of no bytes, and
// anything after EOF, including the 3-byte length some patchers put there to
// cut the file short, since nothing here shortens a file.
PatchRecords ReadIps(std::string_view patch);

// Records of at most 65535 bytes, and runs of one byte value where they make
// the patch smaller. Refused for a change at or past 16 MiB. A change that
// begins at 0x454F46 is written from the byte before it, which readTarget
// reads from the file as it is after the change (where the runs do not hold it).
PatchBytes WriteIps(const std::vector<ChangeRun>& runs, const ReadBytes& readTarget);

}  // namespace quor
