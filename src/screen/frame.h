// SPDX-License-Identifier: MIT
#pragma once
// The fixed frame of the editing screen, its header fields and the position display.
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/editor.h"

namespace quor {

// The 64 characters of the title bar.
inline constexpr std::string_view kTitleBar =
    "  Quorlin  -  Version 1.02      a patcher of files, page by page";
// In view-only mode the free end of the title bar says that nothing can change.
inline constexpr std::string_view kViewOnlyTitleBar =
    "  Quorlin  -  Version 1.02        VIEW ONLY - nothing can change";
static_assert(kTitleBar.size() == 64 && kViewOnlyTitleBar.size() == 64);
static_assert(kViewOnlyTitleBar.substr(0, 28) == kTitleBar.substr(0, 28));

// The 64 characters of the title bar: view-only or not, or with a feature's
// note (--compare names the file compared with) at its free end.
std::string TitleBar(const Editor& ed);

// Draws the whole frame and header once; leaves TextAttr at 15.
void DrawScreen(Editor& ed);

// Rewrites the title bar, whose free end a feature's note may have changed
// (a block marked); leaves TextAttr at 0x78.
void ShowTitleBar(Editor& ed);

// Rewrites the cursor's file offset in hexadecimal and decimal; leaves TextAttr at 15.
void ShowPosition(Editor& ed);
// The same for any offset, such as how far a search has come.
void ShowOffset(Console& con, int64_t position);

}  // namespace quor
