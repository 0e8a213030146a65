/*
 * Sends made-up pointer, button and key input to the X server over a connection of its own, and
 * changes the server's auto-repeat and keyboard focus. The constructor keeps the connection only
 * if XTEST is there; without it the other calls do nothing. Each request is followed by XSync, so
 * the server has handled it before the call returns. The first change to auto-repeat saves the
 * server's settings, and the destructor puts them back.
 */
#include "support/OutsidePointer.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

namespace test {

namespace {
Display* xDisplay(void* d) { return static_cast<Display*>(d); }
} // namespace

OutsidePointer::OutsidePointer() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    why_ = "no X display";
    return;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    why_ = "the X server has no XTEST extension";
    // display_ stays null on this path, so the destructor won't close the connection; it has to be
    // closed here.
    XCloseDisplay(display);
    return;
  }
  display_ = display;
}

OutsidePointer::~OutsidePointer() {
  if (display_ == nullptr) return;
  Display* display = xDisplay(display_);
  if (repeatChanged_) {
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, repeatDelayMs_, repeatIntervalMs_);
    if (repeatWasOn_)
      XAutoRepeatOn(display);
    else
      XAutoRepeatOff(display);
  }
  XCloseDisplay(display);
}

void OutsidePointer::keepKeyRepeat() {
  // Only the first call saves. A later one would record this object's own settings as those to
  // restore.
  if (repeatChanged_ || display_ == nullptr) return;
  Display* display = xDisplay(display_);
  XKeyboardState state{};
  XGetKeyboardControl(display, &state);
  repeatWasOn_ = state.global_auto_repeat == AutoRepeatModeOn;
  XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &repeatDelayMs_, &repeatIntervalMs_);
  repeatChanged_ = true;
}

void OutsidePointer::moveTo(int x, int y) {
  if (display_ == nullptr) return;
  // -1: the screen the pointer is on (Xvfb has one).
  XTestFakeMotionEvent(xDisplay(display_), -1, x, y, CurrentTime);
  XSync(xDisplay(display_), False);
}

void OutsidePointer::warpTo(int x, int y) {
  if (display_ == nullptr) return;
  Display* display = xDisplay(display_);
  // With None as the source the pointer moves from wherever it is, and the root window as target
  // makes x and y screen coordinates.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  XSync(display, False);
}

void OutsidePointer::button(int number, bool down) {
  if (display_ == nullptr) return;
  XTestFakeButtonEvent(xDisplay(display_), static_cast<unsigned>(number), down ? True : False, CurrentTime);
  XSync(xDisplay(display_), False);
}

void OutsidePointer::strokeKey(unsigned long keysym) {
  key(keysym, true);
  key(keysym, false);
}

void OutsidePointer::key(unsigned long keysym, bool down) {
  if (display_ == nullptr) return;
  Display* display = xDisplay(display_);
  // This finds a key, not a modifier: the symbol for A presses the same key as a, without Shift. A
  // symbol on no key gives 0 and is passed over.
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return;
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}

void OutsidePointer::keys(const std::vector<std::pair<unsigned long, bool>>& strokes) {
  if (display_ == nullptr) return;
  Display* display = xDisplay(display_);
  for (const auto& [keysym, down] : strokes) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code != 0) XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  }
  // One round trip for the whole list, where key() waits for the server after each stroke.
  XSync(display, False);
}

bool OutsidePointer::setKeyRepeat(unsigned delayMs, unsigned intervalMs) {
  if (display_ == nullptr) return false;
  // Must come before XAutoRepeatOn, or the saved state would always say that repeat was on.
  keepKeyRepeat();
  Display* display = xDisplay(display_);
  XAutoRepeatOn(display);
  const bool set = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delayMs, intervalMs);
  XSync(display, False);
  return set;
}

bool OutsidePointer::repeatOnlyWhenPressedAgain() {
  // The server keeps the delay in 16 bits.
  return setKeyRepeat(65000, 1000);
}

void OutsidePointer::stopKeyRepeat() {
  if (display_ == nullptr) return;
  keepKeyRepeat();
  XAutoRepeatOff(xDisplay(display_));
  XSync(xDisplay(display_), False);
}

void OutsidePointer::focusFollowsPointer() { focusOn(PointerRoot); }

void OutsidePointer::focusOnRoot() {
  if (display_ != nullptr) focusOn(DefaultRootWindow(xDisplay(display_)));
}

void OutsidePointer::focusOn(unsigned long window) {
  if (display_ == nullptr) return;
  // The window must be viewable, or the server answers with an error, which Xlib's default handler
  // turns into an exit. If the window is hidden later, the focus goes over to the window under the
  // pointer.
  XSetInputFocus(xDisplay(display_), window, RevertToPointerRoot, CurrentTime);
  XSync(xDisplay(display_), False);
}

} // namespace test
