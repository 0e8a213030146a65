#pragma once
// Puts made-up events into SDL's event queue as if the system had sent them, so
// tests can drive SdlWindow::pump (and later the input layer) without a
// keyboard or a mouse. Works with every SDL video driver, "dummy" included; the
// pointer moves on the display only where the driver can warp it (X11, Xvfb).

#include <cstdint>
#include <string>

namespace host {

class Window;

// Keys by their USB HID usage id (keyboard page), which is what SDL's scan codes are.
namespace hid {
enum : uint32_t {
  A = 4, Z = 29, Key1 = 30, Key0 = 39, Return = 40, Escape = 41, Backspace = 42, Tab = 43,
  Space = 44, Minus = 45, F1 = 58, F12 = 69, Right = 79, Left = 80, Down = 81, Up = 82,
  KeypadEnter = 88, Keypad7 = 95,
  LeftCtrl = 224, LeftShift = 225, LeftAlt = 226, RightAlt = 230
};
}

class SdlEventInjector {
public:
  // ModAlt is the left Alt; ModAltGr the right Alt of a layout that makes it
  // AltGr (SDL's mode key); ModRightAlt the right Alt as SDL reports it
  // (AltGr too, on Wayland).
  enum Mod : uint16_t { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4, ModAltGr = 8, ModRightAlt = 16 };
  enum class WindowEvent { FocusGained, FocusLost, Minimized, Restored, Maximized, Close };

  // Events go to this window (an SdlWindow; its SDL window id is taken now).
  explicit SdlEventInjector(const Window& window);

  // Each returns false when SDL refused the event.
  bool keyDown(uint32_t usage, uint16_t mods = ModNone, bool repeat = false);
  bool keyUp(uint32_t usage, uint16_t mods = ModNone);
  bool text(const std::string& utf8);   // at most 31 bytes, as one SDL text event
  bool windowEvent(WindowEvent event);
  bool systemQuit();                    // the system asks the program to end

  // The pointer to (x, y) of the window's client area: SDL warps the system
  // pointer there (the global position SdlWindow::cursorPosition reads; pushed
  // motion alone would not move it), then a motion event by the distance from
  // the last point follows for the input layer.
  bool mouseMove(int x, int y);
  // A press or release of SDL's button (1 left, 2 middle, 3 right) at the last
  // point moved to, for the window.
  bool mouseButton(int sdlButton, bool down);

  // How many events the window system has sent the window's display that no
  // pump has taken yet (X11; -1 elsewhere): a test that means input to arrive
  // together waits for all of it before the pump.
  int systemEventsWaiting() const;

private:
  bool key(bool down, uint32_t usage, uint16_t mods, bool repeat);
  void* window_ = nullptr;  // the SDL window
  uint32_t windowId_ = 0;
  int x_ = 0;
  int y_ = 0;
};

} // namespace host
