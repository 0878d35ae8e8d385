#pragma once
// Process signals: the stop signals (every signal that would end the process,
// but for the program's own faults) only raise a flag, which the console looks
// at on its next write or key read; crashes restore the terminal and die as they would.

namespace quor {

// restoreTerminal must be async-signal-safe; it runs before a crash takes the process down.
void InstallSignalHandlers(void (*restoreTerminal)());

// The exit code of a stop signal that has arrived and not been taken yet, else 0:
// 255 for SIGINT and SIGQUIT, 128 + the number for every other.
int TakePendingStopSignal();

// For tests: behave as if the signal had arrived.
void RaiseStopFlag(int signalNumber);

}  // namespace quor
