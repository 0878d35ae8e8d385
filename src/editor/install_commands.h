// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// Fills the editor's command table: the design's keys, the search's, and the
// keys beyond the design, with the help window's lines in the order its later
// pages show them.
void InstallCommands(Editor& ed);

}  // namespace quor
