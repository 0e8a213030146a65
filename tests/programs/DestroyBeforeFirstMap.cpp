// Loaded into a program (LD_PRELOAD) to destroy its window at the one moment
// no outside client can hit on purpose: after the program has asked whether
// the window is mapped, and just before its first map request reaches the
// server. The first XMapRaised or XMapWindow of the process destroys its
// window from a connection of its own, says so on stderr, and then sends the
// request it stands for. Later calls pass straight through.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> done{false};

void destroyFromAnotherConnection(Display* display, Window window) {
  if (done.exchange(true)) return;
  // The program's own requests so far reach the server first (the window's
  // creation among them).
  XSync(display, False);
  Display* other = XOpenDisplay(DisplayString(display));
  if (other == nullptr) {
    std::fprintf(stderr, "DestroyBeforeFirstMap: no second connection to %s\n", DisplayString(display));
    return;
  }
  XDestroyWindow(other, window);
  XSync(other, False);
  XCloseDisplay(other);
  std::fprintf(stderr, "DestroyBeforeFirstMap: window 0x%lx destroyed before its first map\n", window);
  std::fflush(stderr);
}

template <typename Function>
Function next(const char* name) {
  const auto found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (found == nullptr) {
    std::fprintf(stderr, "DestroyBeforeFirstMap: no %s after this library\n", name);
    std::abort();
  }
  return found;
}

} // namespace

extern "C" int XMapRaised(Display* display, Window window) {
  using Map = int (*)(Display*, Window);
  static const Map xlib = next<Map>("XMapRaised");
  destroyFromAnotherConnection(display, window);
  return xlib(display, window);
}

extern "C" int XMapWindow(Display* display, Window window) {
  using Map = int (*)(Display*, Window);
  static const Map xlib = next<Map>("XMapWindow");
  destroyFromAnotherConnection(display, window);
  return xlib(display, window);
}
