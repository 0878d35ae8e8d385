// SPDX-License-Identifier: MIT
#include "console/signals.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace quor {
namespace {

volatile std::sig_atomic_t g_pendingSignal = 0;
void (*g_restoreTerminal)() = nullptr;

void OnStopSignal(int sig) { g_pendingSignal = sig; }

void OnCrash(int sig) {
  if (g_restoreTerminal != nullptr) g_restoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers(void (*restoreTerminal)()) {
  g_restoreTerminal = restoreTerminal;
  // Every signal that would end the process without a word stops it the orderly
  // way instead, so that the terminal is given back first.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                  SIGSYS, SIGTRAP, SIGIO}) {
    Handle(sig, OnStopSignal, 0);
  }
#ifdef SIGPWR
  Handle(SIGPWR, OnStopSignal, 0);
#endif
#ifdef SIGSTKFLT
  Handle(SIGSTKFLT, OnStopSignal, 0);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnStopSignal, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(sig, OnCrash, SA_RESETHAND);
  // A file beyond the size limit must fail its write (a runtime error), not kill us.
  Handle(SIGXFSZ, SIG_IGN, 0);
  Handle(SIGPIPE, SIG_IGN, 0);
}

int TakePendingStopSignal() {
  const int sig = g_pendingSignal;
  if (sig == 0) return 0;
  g_pendingSignal = 0;
  return sig;
}

int StopSignalExitCode(int signalNumber) {
  return (signalNumber == SIGINT || signalNumber == SIGQUIT) ? 255 : 128 + signalNumber;
}

void RaiseStopFlag(int signalNumber) { g_pendingSignal = signalNumber; }

}  // namespace quor
