// SPDX-License-Identifier: MIT
#pragma once
// One run of the program, wired: the screen's side of the seam to the user,
// the editor with its command table, and each feature installed in one line.
#include "console/console.h"
#include "core/editor.h"
#include "features/blocks/blocks.h"
#include "features/compare/comparison.h"
#include "features/device/device_view.h"
#include "features/inspector/value_row.h"
#include "features/journal/journal_feature.h"
#include "features/places/places.h"
#include "features/replace/replace.h"
#include "screen/screen_user_interface.h"

namespace quor {

struct Quorlin {
  explicit Quorlin(Console& con);
  Quorlin(const Quorlin&) = delete;
  Quorlin& operator=(const Quorlin&) = delete;

  ScreenUserInterface Ui;
  Editor Ed;
  // The features beyond the design, each with its own state.
  Places Jumps;  // Ctrl-O, the markers, Ctrl-Q G, Ctrl-G
  Replace Replacing;  // Ctrl-Q A, Ctrl-Q H, Ctrl-L, Ctrl-Q L
  ValueRow Values;
  Blocks Block;
  Comparison Compare;
  Journal Saves;
  DeviceView Device;  // a block device's sector size and the cursor's sector
};

}  // namespace quor
