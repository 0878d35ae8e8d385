#pragma once
// Opening the edited file, loading a page, and the program's own stop messages.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace quor {

// Writes the message (cut to 80 characters) on the bottom line with a bell and
// ends the program with exit code 0.
[[noreturn]] void FatalError(Console& con, std::string_view message);

// Opens the file and sets FileSize and LastPage, or ends the program with
// "Could not open " and the name.
void OpenEditFile(Editor& ed, const std::string& name);

// Makes page the one in memory, offering first to save a changed page. A negative
// page only offers the save.
void GoToPage(Editor& ed, int64_t page);

// The number of the file's bytes on the page.
int16_t PageLengthOf(int64_t fileSize, int64_t page);

}  // namespace quor
