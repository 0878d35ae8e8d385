// SPDX-License-Identifier: MIT
#pragma once
// A mapped file that another program cuts short raises SIGBUS at the first
// touch of a page past its new end. Code that reads through a mapping runs
// under this guard, so that such a touch ends that code, not the program.

namespace quor {

// Runs touch(context) on this thread; false when a SIGBUS ended it. A SIGBUS
// outside a guarded run goes where it went before the first guard.
bool WithoutBusFault(void (*touch)(void* context), void* context);

}  // namespace quor
