// SPDX-License-Identifier: MIT
#pragma once
// Opening the edited file and loading a page.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quor {

// The exit code of "Could not open ...", so that a script can tell the failure.
constexpr int kCouldNotOpenExitCode = 1;

// Opens the file (for reading only in view-only mode) and sets FileSize and
// LastPage, or ends the program with "Could not open " and the name; the copy
// on standard error adds the reason.
void OpenEditFile(Editor& ed, const std::string& name);

// Makes page the one in memory, offering first to save a changed page. A negative
// page only offers the save. A read that fails stops the program. True when
// page is the one in memory afterwards; false when the user kept the page in
// memory (ESC at the save question, or a save the file no longer allowed).
bool GoToPage(Editor& ed, int64_t page);

// Reads the page in memory again from the file, dropping what it holds: a
// write beyond it has changed the file under it.
void ReloadPage(Editor& ed);

// The save offer on the way out. False when the user said yes but nothing could
// be written: the edits stay, and the user decides in the editor.
bool OfferLastSave(Editor& ed);

// The number of the file's bytes on the page.
int16_t PageLengthOf(int64_t fileSize, int64_t page);

}  // namespace quor
