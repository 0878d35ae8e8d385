// SPDX-License-Identifier: MIT
#pragma once
// BPS patches: "BPS1", the source's and the target's lengths and the metadata's
// as variable-length numbers, the metadata, actions that build the target from
// its start (SourceRead, TargetRead, SourceCopy, TargetCopy, the copies from
// offsets relative to where the last one ended), then zlib's CRC-32 of the
// source, of the target and of the patch before this last one, little-endian.
#include <cstdint>
#include <string_view>
#include <vector>

#include "patchfile/patch_record.h"

namespace quor {

struct ZlibLibrary;

// The target's bytes that differ from the file's, as records. Refused, in this
// order: a patch whose CRC-32s cannot be checked, since zlib cannot be loaded;
// one whose own checksum does not match; one for a file of another length, or
// that would make one (nothing here grows or shrinks a file); a file whose
// CRC-32 is not the patch's source's (the whole file is read through readSource
// before anything is produced); an action that reaches outside the source or
// the target, or a patch with bytes after its last action; and a result whose
// CRC-32 is not the patch's target's.
PatchRecords ApplyBps(std::string_view patch, int64_t fileLength, const ReadBytes& readSource);

// A patch that makes the file after the runs from the one before them, for a
// file of fileLength bytes whose CRC-32 is sourceCrc before and targetCrc
// after (the caller computes them by streaming). Refused where a run lies past
// the end, where zlib cannot be loaded, or where the two checksums do not fit
// the runs.
PatchBytes WriteBps(const std::vector<ChangeRun>& runs, int64_t fileLength, uint32_t sourceCrc, uint32_t targetCrc);

// The CRC-32 of the file on the other side of the runs (after them from the
// one before, or before them from the one after), from the runs' bytes alone:
// the CRC of two files of one length differs by the CRC of their XOR, without
// its start and end inversions. One streaming pass over the file gives both.
uint32_t Crc32AcrossChanges(const ZlibLibrary& zlib, uint32_t crc, const std::vector<ChangeRun>& runs,
                            int64_t fileLength);

}  // namespace quor
