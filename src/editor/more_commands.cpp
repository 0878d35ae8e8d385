// SPDX-License-Identifier: MIT
#include "editor/more_commands.h"

#include "compare/difference_keys.h"
#include "core/editor.h"

namespace quor {
namespace {

// Binds Ctrl-N and Ctrl-R to the walk between differences and supplies their help text. The two
// functions here only adapt the walk to the form a command row takes.
void GoToNextDifference(Editor& ed) { NextDifference(ed); }
void GoToPreviousDifference(Editor& ed) { PreviousDifference(ed); }

}  // namespace

std::vector<std::string_view> ConsoleKeysHelpLines() {
  return {"   Alt-1..Alt-0  : F1..F10, for terminals that keep them", "   Ctrl-C        : end at once, saving nothing"};
}

std::vector<Command> CompareCommands() {
  // Both needs must hold, so neither function runs without a compared file or on an empty page.
  const NeedSet needs = kNeedsComparedFile | kNeedsByte;
  return {
      {OnKey(Plain(kKeyCtrlN)), needs, GoToNextDifference, "Ctrl-N", "Ctrl-N"},
      {OnKey(Plain(kKeyCtrlR)), needs, GoToPreviousDifference, "Ctrl-R", "Ctrl-R"},
  };
}

std::vector<std::string_view> CompareHelpLines() {
  return {"", "   Ctrl-N/Ctrl-R : with -c, next/previous difference"};
}

}  // namespace quor
