// SPDX-License-Identifier: MIT
#pragma once
// What a long walk through the file owes the user between pieces of its work:
// the position field shows how far it has come, and ESC typed meanwhile stops it.
#include <cstdint>

#include "core/editor.h"

namespace quor {

// Shows `reached` in the position field (on the terminal at most about 20
// times a second) and takes the keys typed meanwhile; true when one was ESC.
// The others are dropped and counted.
bool ShowProgressAndTakeEsc(Editor& ed, int64_t reached);

// The work of all walks so far, in bytes read, scanned and compared, counted
// by whatever does it, on any thread. Walks look at the keys after a bounded
// amount of it; tests read it at each look.
void CountWork(int64_t bytes);
int64_t WorkDone();

}  // namespace quor
