// SPDX-License-Identifier: MIT
#include "patchfile/patch_kind.h"

#include "patchfile/bps_patch.h"
#include "patchfile/ips_patch.h"
#include "patchfile/patch_text.h"
#include "patchfile/xxd_lines.h"

namespace quor {

// Tells a patch's kind by its first bytes, has that kind's reader turn it into records, and holds
// those against the file's length. A patch shorter than a signature, even an empty one, goes to
// the xxd reader.
PatchKind KindOf(std::string_view patch) {
  if (patch.substr(0, 5) == "PATCH") return PatchKind::kIps;
  if (patch.substr(0, 4) == "BPS1") return PatchKind::kBps;
  return PatchKind::kXxd;
}

PatchRecords ReadPatch(std::string_view patch, int64_t fileLength, const ReadBytes& readFile) {
  PatchRecords read;
  switch (KindOf(patch)) {
    case PatchKind::kIps: read = ReadIps(patch); break;
    case PatchKind::kBps: read = ApplyBps(patch, fileLength, readFile); break;
    case PatchKind::kXxd: read = ReadXxdLines(patch); break;
  }
  if (!read.Records) return read;
  // Done here for all kinds alike. In a file of 16 bytes, 4 bytes at 14 end at 18 and are refused,
  // while 2 bytes there just fit.
  for (const PatchRecord& record : *read.Records) {
    const int64_t end = record.Offset + static_cast<int64_t>(record.Bytes.size());
    if (end > fileLength) {
      using patchfile::Hex;
      return {std::nullopt, "the patch writes " + Hex(static_cast<uint64_t>(record.Offset)) + "-" +
                                Hex(static_cast<uint64_t>(end - 1)) + ", past the end of the file (" +
                                Hex(static_cast<uint64_t>(fileLength)) + " bytes)"};
    }
  }
  return read;
}

}  // namespace quor
