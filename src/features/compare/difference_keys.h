// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <string_view>

#include "core/editor.h"
#include "features/compare/difference_walk.h"
#include "features/compare/other_file.h"

namespace quor {

inline constexpr std::string_view kNoMoreDifferences = "No more differences";

// Ctrl-N: to the first byte of the next run of bytes that differ from the
// compared file, beginning after the cursor.
void NextDifference(Editor& ed, OtherFile& other);
// Ctrl-R: to the first byte of the nearest run that begins before the cursor
// (inside a run, its first byte).
//
// Both are jumps that Ctrl-O comes back from. They cross pages through the save
// question, and ESC there leaves the cursor where it was. ESC typed during a
// long walk stops it on the byte it has come to. Where there is no such run,
// row 23 says so until the next key and the cursor stays.
void PreviousDifference(Editor& ed, OtherFile& other);

}  // namespace quor
