// SPDX-License-Identifier: MIT
#pragma once
// One run of the editor: the console it draws on, the shared state and the edited file.
#include "console/console.h"
#include "core/command.h"
#include "core/editor_state.h"
#include "core/page_file.h"

namespace quor {

struct Editor {
  explicit Editor(Console& console) : Con(console) {}
  Console& Con;
  EditorState State;
  PageFile File;
  PageFile Other;  // with --compare, open for reading only
  CommandTable Commands;
};

}  // namespace quor
