// SPDX-License-Identifier: MIT
#include "filewalk/bus_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <mutex>

namespace quor {
namespace {

thread_local sigjmp_buf* t_guard = nullptr;
struct sigaction g_before;

void OnBusFault(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_guard) {
    t_guard = nullptr;
    siglongjmp(*guard, 1);
  }
  // Not a guarded read: as it would have gone without the guard.
  if ((g_before.sa_flags & SA_SIGINFO) != 0 && g_before.sa_sigaction != nullptr) {
    g_before.sa_sigaction(sig, info, context);
  } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
    g_before.sa_handler(sig);
  } else {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
}

void Install() {
  struct sigaction action {};
  action.sa_sigaction = OnBusFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &g_before);
}

}  // namespace

bool WithoutBusFault(void (*touch)(void* context), void* context) {
  static std::once_flag installed;
  std::call_once(installed, Install);
  sigjmp_buf guard;
  // The mask is put back on the way out of the handler, SIGBUS unblocked again.
  if (sigsetjmp(guard, 1) != 0) return false;
  t_guard = &guard;
  touch(context);
  t_guard = nullptr;
  return true;
}

}  // namespace quor
