// Surviving one's own faults inside a signal handler; see FaultGuard.h.
#include "host/FaultGuard.h"

#include <cerrno>
#include <csetjmp>  // sigsetjmp, siglongjmp
#include <csignal>  // sigaction, pthread_sigmask
#include <cstdint>
#include <unistd.h> // gettid

namespace host {
namespace {

struct GuardState {
  pid_t thread = 0;                 // the guarding thread
  sigjmp_buf* volatile jump = nullptr;
  struct sigaction oldSegv {};
  struct sigaction oldBus {};
  sigset_t oldMask {};
};
GuardState g_guard;

void onFault(int sig, siginfo_t*, void*) {
  if (g_guard.jump && gettid() == g_guard.thread) siglongjmp(*g_guard.jump, 1);
  // Another thread's fault is none of ours: give the signal back to the handler
  // it had; returning runs the faulting instruction again under that handler.
  sigaction(sig, sig == SIGSEGV ? &g_guard.oldSegv : &g_guard.oldBus, nullptr);
}

// A plain byte copy the compiler may not turn into a library call, and which
// the address sanitizer leaves alone: the source is any readable memory (a
// thread's stack, a module's headers), poisoned or not.
__attribute__((no_sanitize("address"))) __attribute__((noinline))
void copyBytes(void* target, const void* source, size_t size) {
  const volatile unsigned char* from = static_cast<const volatile unsigned char*>(source);
  unsigned char* to = static_cast<unsigned char*>(target);
  for (size_t i = 0; i < size; ++i) to[i] = from[i];
}

struct CopyJob {
  void* target;
  const void* source;
  size_t size;
};

bool runCopy(void* context) {
  const CopyJob& job = *static_cast<CopyJob*>(context);
  copyBytes(job.target, job.source, job.size);
  return true;
}

} // namespace

FaultGuard::FaultGuard() {
  g_guard.thread = gettid();
  g_guard.jump = nullptr;
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &g_guard.oldSegv);
  sigaction(SIGBUS, &action, &g_guard.oldBus);
  sigset_t faults;
  sigemptyset(&faults);
  sigaddset(&faults, SIGSEGV);
  sigaddset(&faults, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &faults, &g_guard.oldMask);
}

FaultGuard::~FaultGuard() {
  sigaction(SIGSEGV, &g_guard.oldSegv, nullptr);
  sigaction(SIGBUS, &g_guard.oldBus, nullptr);
  pthread_sigmask(SIG_SETMASK, &g_guard.oldMask, nullptr);
  g_guard.jump = nullptr;
}

bool FaultGuard::run(bool (*work)(void* context), void* context) {
  sigjmp_buf* volatile outer = g_guard.jump;
  sigjmp_buf here;
  // The mask is saved here and put back by the jump, which leaves the handler.
  if (sigsetjmp(here, 1) != 0) {
    g_guard.jump = outer;
    errno = EFAULT;
    return false;
  }
  g_guard.jump = &here;
  const bool done = work(context);
  g_guard.jump = outer;
  return done;
}

bool FaultGuard::copy(void* target, const void* source, size_t size) {
  CopyJob job{target, source, size};
  return run(runCopy, &job);
}

} // namespace host
