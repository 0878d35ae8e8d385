// SPDX-License-Identifier: MIT
#include "editor/more_commands.h"

#include "compare/difference_keys.h"
#include "core/editor.h"
#include "editor/typed_value.h"
#include "inspector/inspector_row.h"

namespace quor {
namespace {

void NextInspectorView(Editor& ed) { ed.State.Inspector = NextView(ed.State.Inspector); }
void SwitchByteOrder(Editor& ed) { ed.State.Order = OtherOrder(ed.State.Order); }
void GoToNextDifference(Editor& ed) { NextDifference(ed); }
void GoToPreviousDifference(Editor& ed) { PreviousDifference(ed); }

}  // namespace

std::vector<std::string_view> ConsoleKeysHelpLines() {
  return {"   Alt-1..Alt-0  : F1..F10, for terminals that keep them", "   Ctrl-C        : end at once, saving nothing"};
}

std::vector<Command> InspectorCommands() {
  return {
      {OnKey(Plain(kKeyCtrlT)), kNeedsNothing, NextInspectorView, "Ctrl-T", "Ctrl-T"},
      {OnKey(Plain(kKeyCtrlE)), kNeedsNothing, SwitchByteOrder, "Ctrl-E", "Ctrl-E"},
      {OnKey(Plain(kKeyCtrlV)), kNeedsByte | kNeedsWritableFile, TypeValue, "Ctrl-V", "Ctrl-V", "",
       "View only: no value can be typed"},
  };
}

std::vector<std::string_view> InspectorHelpLines() {
  return {
      "",
      "   Ctrl-T        : value row: 8-32 bit, 64 bit, float, off",
      "   Ctrl-E        : byte order: little-endian, big-endian",
      "   Ctrl-V        : type a value, as u32 0x1234 or f64 -0.1",
      "   Value types: u8 i8 u16 i16 u32 i32 u64 i64 f32 f64",
  };
}

std::vector<Command> CompareCommands() {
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
