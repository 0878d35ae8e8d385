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
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Handle(sig, OnStopSignal, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(sig, OnCrash, SA_RESETHAND);
  // A file beyond the size limit must fail its write (a runtime error), not kill us.
  Handle(SIGXFSZ, SIG_IGN, 0);
  Handle(SIGPIPE, SIG_IGN, 0);
}

int TakePendingStopSignal() {
  const int sig = g_pendingSignal;
  if (sig == 0) return 0;
  g_pendingSignal = 0;
  return (sig == SIGHUP || sig == SIGTERM) ? 128 + sig : 255;
}

void RaiseStopFlag(int signalNumber) { g_pendingSignal = signalNumber; }

}  // namespace quor
