// The end of a program whose display went away; see DisplayLoss.h.
#include "host/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>  // getpid, _exit

#include <atomic>
#include <csignal>   // sig_atomic_t, signal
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

// The game's window (0 for none) and its display, whether the window is known
// to be gone, and the other protocol errors met so far.
std::atomic<unsigned long> gameWindow{0};
std::atomic<Display*> gameDisplay{nullptr};
std::atomic<bool> windowLost{false};
std::atomic<int> errorsMet{0};
// A fault that repeats every frame must not fill the log.
constexpr int kErrorsShown = 20;

extern "C" int onDisplayIoError(Display*) { endForLostDisplay(); }

// Only an error saying that the game's own window is gone (BadWindow or
// BadDrawable naming it) ends the game: nothing can be drawn or asked of that
// window again, and the level is better saved than played blind. Any other
// error is logged and passed over. The errors SDL and the GL driver expect
// (extension probes, the fall-back from shared memory) never come here: they
// install handlers of their own around those requests. The handler this one
// replaces is never called: SDL's passes every error on to Xlib's default,
// which ends the process.
bool windowGone(const XErrorEvent& error) {
  const unsigned long window = gameWindow.load();
  return window != 0 && error.resourceid == window &&
         (error.error_code == BadWindow || error.error_code == BadDrawable);
}

void logProtocolError(Display* display, const XErrorEvent& error) {
  const int met = ++errorsMet;
  if (met > kErrorsShown) return;
  char text[128] = "";
  XGetErrorText(display, error.error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx); the game goes on.\n", text,
               int(error.request_code), int(error.minor_code), error.resourceid);
  if (met == kErrorsShown) std::fputs("Further X errors are not shown.\n", stderr);
}

// The end does not come from here: Xlib calls the handler while it waits for
// a reply, and a request of the saver's that waits for one too would wait for
// ever. The window's next pump ends the game (endIfGameWindowLost).
extern "C" int onProtocolError(Display* display, XErrorEvent* error) {
  // Once the window is gone (or the end is under way), every request on it
  // fails again.
  if (ending != 0 || windowLost.load()) return 0;
  if (windowGone(*error)) {
    windowLost = true;
    return 0;
  }
  logProtocolError(display, *error);
  return 0;
}

[[noreturn]] void endProgram(const char* line) {
  // A forked child holds copies of the parent's buffers and state: it writes
  // nothing, not even what stdio still holds.
  if (::getpid() != owner) ::_exit(DISPLAY_LOST_EXIT_CODE);
  if (ending == 0) {
    ending = 1;
    std::fputs(line, stderr);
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

} // namespace

void catchDisplayLoss() {
  static const bool installed = [] {
    owner = ::getpid();
    // A write to a connection the server has closed raises SIGPIPE, which
    // would end the program (unsaved, by the signal) before Xlib meets the
    // loss. Ignored, the write fails and the loss comes here as any other.
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(onDisplayIoError);
    return true;
  }();
  (void)installed;
}

void setDisplayLossSaver(std::function<void()> save) {
  saver().save = std::move(save);
  saver().thread = std::this_thread::get_id();
}

void watchGameWindow(void* display, unsigned long window) {
  if (window == 0) return;
  gameDisplay = static_cast<Display*>(display);
  gameWindow = window;
  windowLost = false;
  XSetErrorHandler(onProtocolError);
}

void forgetGameWindow(unsigned long window) {
  if (window != 0) gameWindow.compare_exchange_strong(window, 0);
}

void noteWindowEvent(const void* xevent) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event == nullptr || event->type != DestroyNotify) return;
  const unsigned long window = gameWindow.load();
  if (window != 0 && event->xdestroywindow.window == window) windowLost = true;
}

void endIfGameWindowLost() {
  if (windowLost.load()) endForLostWindow();
}

void confirmGameWindow() {
  Display* display = gameDisplay.load();
  const unsigned long window = gameWindow.load();
  if (display != nullptr && window != 0 && !windowLost.load()) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A status of 0 is an error reply: the window is gone. The error handler
    // says so too, unless a handler of another library's stands in for it.
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0) windowLost = true;
  }
  endIfGameWindowLost();
}

void endForLostDisplay() { endProgram("The connection to the display was lost; the game ends.\n"); }

void endForLostWindow() { endProgram("The game's window was destroyed by another program; the game ends.\n"); }

} // namespace host
