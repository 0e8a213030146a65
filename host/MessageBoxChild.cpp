// The forked copy that shows SDL's message box: ended with its window, its
// signals and its parent; see MessageBoxChild.h.
#include "host/MessageBoxChild.h"

#include <X11/Xlib.h>
#include <pthread.h>     // pthread_atfork
#include <sys/mman.h>    // mmap
#include <sys/prctl.h>   // PR_SET_PDEATHSIG
#include <unistd.h>      // getpid, getppid, _exit

#include <atomic>
#include <csignal>
#include <new>

namespace host {
namespace {

// Shared by the process and its forked copy, so that a signal handler of the
// process finds the copy's id, and the copy sees a stop that came before it
// could be named.
struct Shared {
  std::atomic<pid_t> child;
  std::atomic<int> stopped;
};

Shared* shared() {
  static Shared* const kept = [] {
    void* page = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : new (page) Shared{{0}, {0}};
  }();
  return kept;
}

// The process that shows a box (0 while none is shown), whether its next fork
// is the box's copy, and whether this process is the box's copy.
std::atomic<pid_t> shower{0};
std::atomic<bool> forkIsCopy{false};
volatile std::sig_atomic_t inCopy = 0;

const int kStopSignals[] = {SIGTERM, SIGINT};
struct sigaction replaced[2];
bool installed[2] = {false, false};
XErrorHandler replacedXHandler = nullptr;

int slotOf(int signal) { return signal == SIGTERM ? 0 : 1; }

// The copy forked while a box is up: it must not outlive the process, and the
// stop signals end it (it inherited handlers meant for the game).
extern "C" void startCopy() {
  const pid_t parent = shower.load();
  if (parent == 0 || !forkIsCopy.load() || ::getppid() != parent) return;
  inCopy = 1;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The process may have ended before the line above took hold.
  if (::getppid() != parent) ::_exit(1);
  for (int signal : kStopSignals) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
  }
  if (Shared* state = shared()) {
    state->child.store(::getpid());
    if (state->stopped.load() != 0) ::_exit(1);
  }
}

void runReplaced(int signal, siginfo_t* info, void* context) {
  const struct sigaction& old = replaced[slotOf(signal)];
  if ((old.sa_flags & SA_SIGINFO) != 0) {
    if (old.sa_sigaction != nullptr) old.sa_sigaction(signal, info, context);
  } else if (old.sa_handler == SIG_DFL) {
    // Blocked while this handler runs: it ends the process once it returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  } else if (old.sa_handler != SIG_IGN) {
    old.sa_handler(signal);
  }
}

extern "C" void onStopSignal(int signal, siginfo_t* info, void* context) {
  // The copy, between the fork and startCopy's reset.
  if (::getpid() != shower.load()) ::_exit(1);
  if (Shared* state = shared()) {
    state->stopped.store(1);
    const pid_t child = state->child.load();
    if (child > 0) ::kill(child, SIGKILL);
  }
  runReplaced(signal, info, context);
}

// In the copy, a window or drawable that is gone can only be the box's: its
// window was destroyed, and the box would wait for ever for its next event.
extern "C" int onXError(Display* display, XErrorEvent* error) {
  if (inCopy != 0) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
      ::_exit(MessageBoxChild::WINDOW_GONE_EXIT_CODE);
    return 0;
  }
  return replacedXHandler != nullptr ? replacedXHandler(display, error) : 0;
}

} // namespace

MessageBoxChild::MessageBoxChild() : MessageBoxChild(Spawned{}) {
  static const bool hooked = pthread_atfork(nullptr, nullptr, startCopy) == 0;
  (void)hooked;
  forkIsCopy.store(true);
}

MessageBoxChild::MessageBoxChild(Spawned) {
  if (Shared* state = shared()) {
    state->child.store(0);
    state->stopped.store(0);
  }
  replacedXHandler = XSetErrorHandler(onXError);
  shower.store(::getpid());
  for (int signal : kStopSignals) {
    struct sigaction& old = replaced[slotOf(signal)];
    ::sigaction(signal, nullptr, &old);
    // A signal the process ignores stays ignored, the box too.
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    installed[slotOf(signal)] = ::sigaction(signal, &action, nullptr) == 0;
  }
}

void MessageBoxChild::adopt(pid_t process) {
  Shared* state = shared();
  if (state == nullptr || process <= 0) return;
  state->child.store(process);
  if (state->stopped.load() != 0) ::kill(process, SIGKILL);
}

bool MessageBoxChild::copyStarted() const {
  const Shared* state = shared();
  return state != nullptr && state->child.load() > 0;
}

MessageBoxChild::~MessageBoxChild() {
  for (int signal : kStopSignals) {
    if (!installed[slotOf(signal)]) continue;
    ::sigaction(signal, &replaced[slotOf(signal)], nullptr);
    installed[slotOf(signal)] = false;
  }
  shower.store(0);
  forkIsCopy.store(false);
  XSetErrorHandler(replacedXHandler);
  replacedXHandler = nullptr;
}

} // namespace host
