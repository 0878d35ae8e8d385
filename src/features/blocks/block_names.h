// SPDX-License-Identifier: MIT
#pragma once
// A file name typed at "Write block to:" or "Read file:", taken as the
// command line takes its argument: ~ and ~user as the shell expands them, a
// relative name against the current directory, the directory part resolved as
// the system resolves it; a folder, a pattern or nothing opens the browser.
#include <optional>
#include <string>

#include "core/editor.h"

namespace quor {

// The absolute path the typed screen text names, or none: ESC in the browser,
// or a refusal said on row 23. The browser clears the screen; the frame is
// then drawn again.
std::optional<std::string> PathOfTypedName(Editor& ed, const std::string& typed);

}  // namespace quor
