#include "support/WindowDestroyer.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace test {
namespace {

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

Display* xDisplay(void* display) { return static_cast<Display*>(display); }

// Waits up to ms for the connection to have something to read.
void waitForInput(Display* display, double ms) {
  if (ms <= 0) return;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  ::poll(&connection, 1, int(ms) + 1);
}

// Windows that no window manager would decorate (override-redirect) and
// small helper windows (SDL probes the GL driver with one of 32 x 32, which
// it destroys at once) are not a program's main window.
bool isMainWindow(const XCreateWindowEvent& created) {
  return !created.override_redirect && (created.width > 32 || created.height > 32);
}

// The error the server answered the destroy with. Xlib's default handler
// would end the whole test program and leave its X server running.
XErrorEvent refusal;
bool refused = false;

extern "C" int noteRefusal(Display*, XErrorEvent* error) {
  if (!refused) refusal = *error;
  refused = true;
  return 0;
}

} // namespace

WindowDestroyer::WindowDestroyer(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  display_ = display;
  startMs_ = nowMs();
}

WindowDestroyer::~WindowDestroyer() {
  if (display_ != nullptr) XCloseDisplay(xDisplay(display_));
}

void WindowDestroyer::readWaitingEvents() {
  Display* display = xDisplay(display_);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && first_ == 0 && isMainWindow(event.xcreatewindow)) {
      first_ = event.xcreatewindow.window;
      seen_ = Seen::Created;
    } else if (event.type == MapNotify && first_ != 0 && event.xmap.window == first_) {
      seen_ = Seen::Mapped;
    } else if (event.type == DestroyNotify && first_ != 0 && event.xdestroywindow.window == first_) {
      // Its program destroyed it itself: the main window is still to come.
      first_ = 0;
      seen_ = Seen::Nothing;
    }
  }
}

bool WindowDestroyer::watchUntil(double deadlineMs, Seen wanted) {
  for (;;) {
    readWaitingEvents();
    if (seen_ >= wanted) return true;
    const double left = deadlineMs - (nowMs() - startMs_);
    if (left <= 0) return false;
    waitForInput(xDisplay(display_), left);
  }
}

bool WindowDestroyer::watchUntil(const std::function<bool()>& giveUp, Seen wanted) {
  for (;;) {
    readWaitingEvents();
    if (seen_ >= wanted) return true;
    if (giveUp()) return false;
    waitForInput(xDisplay(display_), 100);
  }
}

unsigned long WindowDestroyer::destroyFirst() {
  Display* display = xDisplay(display_);
  refused = false;
  const auto before = XSetErrorHandler(noteRefusal);
  XDestroyWindow(display, first_);
  XSync(display, False);
  XSetErrorHandler(before);
  if (refused) {
    char text[128] = "";
    XGetErrorText(display, refusal.error_code, text, sizeof text);
    char why[256];
    std::snprintf(why, sizeof why, "the server refused to destroy window 0x%lx: %s (was it gone already?)",
                  first_, text);
    failure_ = why;
  }
  // Done: the connection must not outlive the server, which ends with the test.
  XCloseDisplay(display);
  display_ = nullptr;
  return refused ? 0 : first_;
}

unsigned long WindowDestroyer::destroyAtMap(int timeoutMs, double afterMs) {
  const double deadlineMs = nowMs() + timeoutMs;
  return destroyAtMap([deadlineMs] { return nowMs() > deadlineMs; }, afterMs);
}

unsigned long WindowDestroyer::destroyAtMap(const std::function<bool()>& giveUp, double afterMs) {
  failure_.clear();
  if (display_ == nullptr) return 0;
  if (!watchUntil(giveUp, Seen::Mapped)) {
    failure_ = "no window was mapped";
    return 0;
  }
  if (afterMs > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(afterMs * 1000.0)));
  return destroyFirst();
}

unsigned long WindowDestroyer::destroyAt(double atMs, int timeoutMs, bool& mapped) {
  mapped = false;
  failure_.clear();
  if (display_ == nullptr) return 0;
  // Up to the moment, the events tell whether the window was made and mapped.
  watchUntil(atMs, Seen::Never);
  if (!watchUntil(nowMs() - startMs_ + timeoutMs, Seen::Created)) {
    failure_ = "no window was made";
    return 0;
  }
  mapped = seen_ == Seen::Mapped;
  return destroyFirst();
}

} // namespace test
