// SPDX-License-Identifier: MIT
#pragma once
// A patch file of any of the kinds, told by its first bytes, read for one file.
#include <cstdint>
#include <string_view>

#include "patchfile/patch_record.h"

namespace quor {

enum class PatchKind { kXxd, kIps, kBps };

// "PATCH" begins an IPS patch, "BPS1" a BPS patch; anything else is taken for xxd lines.
PatchKind KindOf(std::string_view patch);

// What the patch writes into a file of fileLength bytes, whose bytes readFile
// reads (a BPS patch needs them; the others do not read the file). Refused as
// each kind refuses a damaged patch, and where a record reaches past the file's end.
PatchRecords ReadPatch(std::string_view patch, int64_t fileLength, const ReadBytes& readFile);

}  // namespace quor
