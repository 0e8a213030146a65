// The quit signals' flag; see QuitSignal.h.
#include "host/QuitSignal.h"

#include <csignal>

namespace host {
namespace {

// Written only by the handler and read by the loop: the one thing a handler may
// safely touch.
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void onQuitSignal(int) { quitSignalled = 1; }

} // namespace

void catchQuitSignals() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume; the loop looks at the flag each frame.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
  }();
  (void)installed;
}

bool takeQuitSignal() {
  if (quitSignalled == 0) return false;
  quitSignalled = 0;
  return true;
}

} // namespace host
