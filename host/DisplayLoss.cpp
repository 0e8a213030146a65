// The end of a program whose display went away; see DisplayLoss.h.
#include "host/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>  // getpid, _exit

#include <csignal>   // sig_atomic_t
#include <cstdio>
#include <cstdlib>   // _Exit
#include <thread>

namespace host {
namespace {

struct Saver {
  std::function<void()> save;
  std::thread::id thread;
};

// Never destroyed: Xlib may call the handler from exit-time code of a library.
Saver& saver() {
  static Saver* const kept = new Saver();
  return *kept;
}

// The process that installed the handler; a forked child has another id.
pid_t owner = 0;
volatile std::sig_atomic_t ending = 0;

extern "C" int onDisplayIoError(Display*) { endForLostDisplay(); }

} // namespace

void catchDisplayLoss() {
  static const bool installed = [] {
    owner = ::getpid();
    XSetIOErrorHandler(onDisplayIoError);
    return true;
  }();
  (void)installed;
}

void setDisplayLossSaver(std::function<void()> save) {
  saver().save = std::move(save);
  saver().thread = std::this_thread::get_id();
}

void endForLostDisplay() {
  // A forked child holds copies of the parent's buffers and state: it writes
  // nothing, not even what stdio still holds.
  if (::getpid() != owner) ::_exit(DISPLAY_LOST_EXIT_CODE);
  if (ending == 0) {
    ending = 1;
    std::fputs("The connection to the display was lost; the game ends.\n", stderr);
    const Saver& now = saver();
    if (now.save && now.thread == std::this_thread::get_id()) {
      try {
        now.save();
      } catch (...) {
        // The end comes all the same; the saver reports its own failures.
      }
    }
    std::fflush(nullptr);
  }
  std::_Exit(DISPLAY_LOST_EXIT_CODE);
}

} // namespace host
