// SPDX-License-Identifier: MIT
#pragma once
// Process signals: the stop signals (every signal that would end the process,
// but for the program's own faults) only raise a flag, which the console looks
// at on its next write or key read; crashes restore the terminal and die as they would.

namespace quor {

// restoreTerminal must be async-signal-safe; it runs before a crash takes the process down.
void InstallSignalHandlers(void (*restoreTerminal)());

// The number of a stop signal that has arrived and not been taken yet, else 0.
int TakePendingStopSignal();

// The exit code after a stop signal: 255 for SIGINT and SIGQUIT, as after
// Ctrl-C, and 128 + the number for every other, as the shell reports a death by it.
int StopSignalExitCode(int signalNumber);

// For tests: behave as if the signal had arrived.
void RaiseStopFlag(int signalNumber);

}  // namespace quor
