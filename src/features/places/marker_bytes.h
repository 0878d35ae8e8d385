// SPDX-License-Identifier: MIT
#pragma once
// The bytes at a marker, as the list window and --markers show them.
#include <cstdint>
#include <string>

#include "filewalk/file_bytes.h"

namespace quor {

// How many bytes from a marker on are shown.
inline constexpr int kMarkerBytes = 8;
// The widest text MarkerBytes gives for a marker in the file.
inline constexpr size_t kMarkerBytesWidth = 3 * kMarkerBytes - 1;

// "4D 5A 90 00 03 00 00 00": the bytes from offset on, fewer where the file
// ends; "past the end" for a marker the file no longer reaches, and
// "unreadable" where the read fails.
std::string MarkerBytes(const FileBytes& bytes, int64_t offset);

}  // namespace quor
