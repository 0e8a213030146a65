#pragma once
// The display's pointer and keys moved and pressed by a client of its own,
// through the X test extension, as remote desktops and input tools do: the
// program under test sees only what the X server then sends its windows.

#include <string>
#include <utility>
#include <vector>

namespace test {

class OutsidePointer {
public:
  // Opens its own connection to $DISPLAY; ready() is false (and why() says
  // why) without a display or without the extension.
  OutsidePointer();
  ~OutsidePointer();
  OutsidePointer(const OutsidePointer&) = delete;
  OutsidePointer& operator=(const OutsidePointer&) = delete;

  bool ready() const { return display_ != nullptr; }
  const std::string& why() const { return why_; }

  // To (x, y) of the screen as a device motion of the test extension's
  // pointer; the server has taken it when this returns.
  void moveTo(int x, int y);
  // To (x, y) of the screen by a warp of the pointer, as xdotool's mousemove
  // does: the windows get their motion events, but no device moved, so no
  // raw input event is sent.
  void warpTo(int x, int y);
  // Press or release of X button 1..3 where the pointer is.
  void button(int number, bool down);
  // A stroke (press and release) of the key with that X key symbol, to the
  // window with the focus.
  void strokeKey(unsigned long keysym);
  // Press or release of that key alone; a key held down repeats as the
  // server's auto-repeat says. A press of a key already down is one repeat
  // of it, sent now, where auto-repeat is on.
  void key(unsigned long keysym, bool down);
  // Presses (true) and releases (false) of keys by their X key symbols, in
  // order, sent in one go: the program gets them together.
  void keys(const std::vector<std::pair<unsigned long, bool>>& strokes);
  // The server's auto-repeat, on: the first repeat delayMs after the press,
  // then one every intervalMs. False when the server refused. The server is
  // shared: the auto-repeat it had comes back when this object goes.
  bool setKeyRepeat(unsigned delayMs, unsigned intervalMs);
  // On, but no key repeats by itself within a test (the longest delay the
  // server takes): a held key repeats only where key() presses it again.
  bool repeatOnlyWhenPressedAgain();
  // The server's auto-repeat off: no key repeats, however late its release
  // comes (until setKeyRepeat).
  void stopKeyRepeat();
  // The keyboard's focus to the window under the pointer, as a server without
  // a window manager has it once the focused window was unmapped.
  void focusFollowsPointer();
  // The keyboard's focus to that window, wherever the pointer is.
  void focusOn(unsigned long window);
  // The keyboard's focus to the screen's root window: away from every window
  // of a program, as a window manager gives it to another program.
  void focusOnRoot();

private:
  void keepKeyRepeat();

  void* display_ = nullptr;  // the Xlib Display
  std::string why_;
  // The server's auto-repeat as it was before this object changed it.
  bool repeatChanged_ = false;
  bool repeatWasOn_ = true;
  unsigned repeatDelayMs_ = 0, repeatIntervalMs_ = 0;
};

} // namespace test
