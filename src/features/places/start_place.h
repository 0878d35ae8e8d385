// SPDX-License-Identifier: MIT
#pragma once
// --at: the place the cursor starts at, looked at before the screen opens.
#include <string>
#include <string_view>

#include "core/refusal.h"

namespace quor {

// Why the file at path has no place `text` (an expression without the forms
// that count from the cursor, its markers as they are kept), so that the
// program ends before the screen opens; none where it has, and where the path
// opens no file (a folder for the browser, a file the editor cannot open),
// which is left to the editor.
Refusal StartPlaceRefusal(const std::string& path, std::string_view text);

}  // namespace quor
