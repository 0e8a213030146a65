// The end of a program whose display went away; see DisplayLoss.h.
#include "host/DisplayLoss.h"

#include <X11/Xlib.h>
#include <dlfcn.h>   // dlsym: Xlib's own XGetGeometry
#include <poll.h>
#include <unistd.h>  // getpid, _exit

#include <atomic>
#include <chrono>
#include <csignal>   // sig_atomic_t, signal
#include <cstdio>
#include <cstdlib>   // _Exit, abort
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
// Geometry queries answered with an error, and so with zeros (XGetGeometry below).
std::atomic<unsigned long> geometryRefusals{0};
// A fault that repeats every frame must not fill the log.
constexpr int kErrorsShown = 20;
// Errors met while the game's window is made, before its id is known: held,
// and judged once it is (another program may destroy the window at once).
constexpr int kErrorsHeld = 16;
XErrorEvent heldErrors[kErrorsHeld];
int errorsHeld = 0;
bool holdingErrors = false;

// A query refused for the game's window says that it is gone, even where a
// handler of another library's stands in for ours around the query.
void noteRefusedQuery(unsigned long drawable) {
  const unsigned long window = gameWindow.load();
  if (window != 0 && drawable == window) windowLost = true;
}

void noteRefusedGeometry(unsigned long drawable) {
  ++geometryRefusals;
  noteRefusedQuery(drawable);
}

// The map state said of a window that is gone: the one its caller waits to
// reach, so that nobody waits for an event the window never sends. Mapped,
// but unmapped while the game's window is hidden (hideGameWindow).
std::atomic<int> goneMapState{IsViewable};

// What a window that is gone is said to be (see XGetWindowAttributes below):
// nothing, on the default screen, with its visual, depth and colour map, and
// in goneMapState.
XWindowAttributes goneWindowAttributes(Display* display) {
  XWindowAttributes gone{};
  const int screen = DefaultScreen(display);
  gone.root = RootWindow(display, screen);
  gone.screen = ScreenOfDisplay(display, screen);
  gone.visual = DefaultVisual(display, screen);
  gone.depth = DefaultDepth(display, screen);
  gone.colormap = DefaultColormap(display, screen);
  gone.c_class = InputOutput;
  gone.map_state = goneMapState.load();
  return gone;
}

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
  if (holdingErrors) {
    if (errorsHeld < kErrorsHeld) heldErrors[errorsHeld++] = *error;
    return 0;
  }
  if (windowGone(*error)) {
    windowLost = true;
    return 0;
  }
  logProtocolError(display, *error);
  return 0;
}

// The errors held while the window was made, judged now that it is known.
void judgeHeldErrors() {
  holdingErrors = false;
  for (int i = 0; i < errorsHeld; ++i) onProtocolError(heldErrors[i].display, &heldErrors[i]);
  errorsHeld = 0;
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

// The wait for the map of the game's window: far above any server's or window
// manager's answer, and only a bound for one that never comes.
std::atomic<int> mapWaitMs{60000};
// The longest sleep between two looks at the queue while waiting for it.
constexpr int kMapLookMs = 100;

Bool isMapOrDestroyOf(Display*, XEvent* event, XPointer window) {
  const Window wanted = *reinterpret_cast<const Window*>(window);
  return (event->type == MapNotify && event->xmap.window == wanted) ||
         (event->type == DestroyNotify && event->xdestroywindow.window == wanted);
}

// Waits up to ms for the connection to have something to read.
void waitForInput(Display* display, int ms) {
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  ::poll(&connection, 1, ms);
}

// Whether the window's MapNotify came within mapWaitMs; ends the program when
// its DestroyNotify, or an error on it (the map refused), came instead.
bool waitForMap(Display* display, Window window) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mapWaitMs.load());
  for (;;) {
    XEvent event;
    if (XCheckIfEvent(display, &event, isMapOrDestroyOf, reinterpret_cast<XPointer>(&window))) {
      noteWindowEvent(&event);
      endIfGameWindowLost();
      return true;
    }
    endIfGameWindowLost();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    waitForInput(display, left.count() < kMapLookMs ? int(left.count()) + 1 : kMapLookMs);
  }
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

void holdErrorsUntilGameWindow() {
  errorsHeld = 0;
  holdingErrors = true;
  XSetErrorHandler(onProtocolError);
}

void watchGameWindow(void* display, unsigned long window) {
  if (window == 0) {
    judgeHeldErrors();
    return;
  }
  gameDisplay = static_cast<Display*>(display);
  gameWindow = window;
  windowLost = false;
  XSetErrorHandler(onProtocolError);
  judgeHeldErrors();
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

void endIfGameWindowGone() {
  Display* display = gameDisplay.load();
  const unsigned long window = gameWindow.load();
  if (!windowLost.load() && display != nullptr && window != 0) {
    // Refused, the query marks the window lost (below, and in the handler).
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
  }
  endIfGameWindowLost();
}

void mapGameWindow(void* handle, unsigned long window) {
  auto* display = static_cast<Display*>(handle);
  if (display == nullptr || window == 0) return;
  XWindowAttributes attributes;
  // A refused query marks the game's window lost (the stand-in below).
  if (XGetWindowAttributes(display, window, &attributes) == 0) endIfGameWindowLost();
  if (attributes.map_state != IsUnmapped) return;
  XMapRaised(display, window);
  XFlush(display);
  if (waitForMap(display, window)) return;
  endIfGameWindowGone();
  endForUnshownWindow();
}

void hideGameWindow(const std::function<void()>& hide) {
  goneMapState = IsUnmapped;
  hide();
  goneMapState = IsViewable;
  endIfGameWindowLost();
}

void setGameWindowMapWaitMs(int ms) { mapWaitMs = ms; }

unsigned long refusedGeometryQueries() { return geometryRefusals.load(); }

} // namespace host

namespace {

// Xlib's own function of that name, which a stand-in below calls. Without it
// there is no answer to give: every window would seem gone, and the game would
// end at its first frame blaming another program.
template <typename Function>
Function xlibsOwn(const char* name) {
  const auto found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (found == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "%s: Xlib's own is not loaded (%s)\n", name, why != nullptr ? why : "not found");
    std::abort();
  }
  return found;
}

} // namespace

// The window's geometry as Xlib answers it, but zeros for a drawable that is
// gone instead of what the caller's variables held. This one stands in for
// Xlib's (the executable exports it, see CMakeLists.txt) because Mesa's
// software GLX path asks for the window's size after each swap and uses the
// answer unchecked: for a window another program destroyed, that was whatever
// its stack held, and a frame allocated and cleared gigabytes of buffers
// before the game could end. With zeros the driver draws nothing, and the
// error on the game's window ends the game at the next pump.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border, unsigned* depth) {
  using Query = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  static const Query xlib = xlibsOwn<Query>("XGetGeometry");
  Window rootFound = None;
  int left = 0, top = 0;
  unsigned w = 0, h = 0, b = 0, d = 0;
  const Status status = xlib(display, drawable, &rootFound, &left, &top, &w, &h, &b, &d);
  if (status == 0) {
    rootFound = None;
    left = top = 0;
    w = h = b = d = 0;
    host::noteRefusedGeometry(drawable);
  }
  if (root != nullptr) *root = rootFound;
  if (x != nullptr) *x = left;
  if (y != nullptr) *y = top;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (border != nullptr) *border = b;
  if (depth != nullptr) *depth = d;
  return status;
}

// The window's attributes as Xlib answers them, but for a window that is gone
// an answer that holds together (goneWindowAttributes) instead of what the
// caller's variable held, and the game's window marked lost. This one stands
// in for Xlib's (exported as XGetGeometry is) because SDL asks for them and
// uses the answer unchecked: its GL context creation takes the window's
// visual from it (under an error handler of its own, which swallows the
// error), and for a window another program destroyed at the start that was
// a pointer from the stack; showing a window, it waits for the map of a
// window whose answer says unmapped.
extern "C" Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
  using Query = Status (*)(Display*, Window, XWindowAttributes*);
  static const Query xlib = xlibsOwn<Query>("XGetWindowAttributes");
  const Status status = xlib(display, window, attributes);
  if (status == 0) {
    if (attributes != nullptr) *attributes = host::goneWindowAttributes(display);
    host::noteRefusedQuery(window);
  }
  return status;
}

namespace host {

void endForLostDisplay() { endProgram("The connection to the display was lost; the game ends.\n"); }

void endForLostWindow() { endProgram("The game's window was destroyed by another program; the game ends.\n"); }

void endForUnshownWindow() {
  static char line[160];
  std::snprintf(line, sizeof line,
                "The game's window was not mapped within %.1f s of its map request (a window manager that "
                "holds it back?); the game ends.\n",
                mapWaitMs.load() / 1000.0);
  endProgram(line);
}

} // namespace host
