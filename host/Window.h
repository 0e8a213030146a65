#pragma once
// The game's one top-level window, as the engine sees it: create, show, size,
// full screen over the desktop, and a pump that turns the system's events into a
// small set of window messages (WinMsg) handed to one registered handler, the
// way a window procedure receives them. Backends: host/SdlWindow.h (SDL2) and
// host/FakeWindow.h (tests, no display). Coordinates are desktop pixels.

#include <cstdint>
#include <functional>
#include <string>

namespace host {

struct Size {
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

// A rectangle by its top-left corner and size.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame the system draws around the client area, in pixels per side.
struct Borders {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum class WinMsgType {
  Destroy,      // the window is being destroyed (the handler posts the quit)
  Activate,     // param: 0 inactive, 1 active, 2 click-active; minimised tells the rest
  ActivateApp,  // param: 1 the application is activated, 0 deactivated
  KeyDown,      // param: virtual-key code (repeats included)
  Char,         // param: one UTF-16 code unit
  // param: virtual-key code of a key pressed with Alt (Enter is 0x0D); not
  // for its repeats. Handled (true), the key is the window's until it comes
  // up: neither it nor its repeats or release reach the raw event sink.
  SysKeyDown,
  SysCommand,   // param: a SysCommand value
  Close,        // the user or the program asks the window to close
};

enum class SysCommand : uint32_t { Minimize, Restore, Maximize };

struct WinMsg {
  WinMsgType type = WinMsgType::Close;
  uint32_t param = 0;
  // Activate only: the window is minimised while it is activated (a Windows
  // activation with a non-zero high word); the engine then does nothing.
  bool minimised = false;
  // KeyDown, SysKeyDown and Char: the key that made it, by its DirectInput
  // number (Windows carries its scan code with each); 0 when no key is known,
  // as for text an input method committed. A key without a virtual-key code
  // sends no KeyDown, but its characters still name it.
  uint32_t key = 0;
};

// Virtual-key codes the translation produces (Windows' numbers).
namespace vk {
enum : uint32_t {
  Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
  Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
  Key0 = 0x30, KeyA = 0x41, F1 = 0x70, F12 = 0x7B
};
}

// Receives every raw input event the pump takes, before translation. The input
// layer implements it inside host/; event points to the backend's own event
// record and is valid only during the call.
class RawEventSink {
public:
  virtual ~RawEventSink() = default;
  virtual void onRawEvent(const void* event) = 0;
};

class Window {
public:
  // Returns true when it handled the message; false lets the window's default
  // handling run (only Close has one: it destroys the window).
  using Handler = std::function<bool(const WinMsg&)>;

  virtual ~Window() = default;

  // Creates the window, hidden or shown, with the given title. False on failure
  // (then errorText() says why and every other call does nothing).
  virtual bool create(const std::wstring& title, bool hidden) = 0;
  virtual bool exists() const = 0;
  virtual std::string errorText() const = 0;
  // After a failed create(): true when there was no display to make it on.
  // errorText() then says which display was missing and what the player can
  // do about it, in words meant for them.
  virtual bool noDisplay() const { return false; }

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void restore() = 0;   // out of minimised or maximised state
  virtual void raise() = 0;     // to the front, with input focus
  virtual bool isMinimised() const = 0;
  virtual bool isVisible() const = 0;

  // Borderless, covering the desktop (true), or back to the window rectangle it
  // had before (false). False when the system refused.
  virtual bool setFullscreenDesktop(bool on) = 0;
  virtual bool isFullscreenDesktop() const = 0;
  // Places the client area (window mode): top-left on the desktop, and size.
  virtual void setClientRect(const Rect& client) = 0;
  // Client area on the desktop; in full screen the whole window.
  virtual Rect clientRectOnDesktop() const = 0;

  // The desktop's current mode and the part of it that windows may use.
  virtual Size desktopMode() const = 0;
  virtual Rect workArea() const = 0;
  // The frame around the client area (zero without a window manager).
  virtual Borders borders() const = 0;
  // Outer size of a window whose client area has the given size.
  Size frameSize(const Size& client) const {
    const Borders b = borders();
    return {client.width + b.left + b.right, client.height + b.top + b.bottom};
  }

  virtual void setCursorVisible(bool visible) = 0;
  // Where the mouse pointer is on the desktop, wherever it is (also outside the
  // window); (0, 0) when the system cannot tell.
  virtual Point cursorPosition() const = 0;

  // The icon the system shows for the window: width x height pixels, 0xAARRGGBB,
  // rows top to bottom. False, with errorText() saying why, when the system
  // refused it or there is no window.
  virtual bool setIcon(const uint32_t* argb, int width, int height) = 0;

  // The window procedure. Messages reach it from pump() and from close().
  virtual void setHandler(Handler handler) = 0;
  virtual void setRawEventSink(RawEventSink* sink) = 0;
  // Hands every waiting event to the handler without blocking. Returns false
  // when the quit has been posted (before or while pumping; the events behind
  // it stay queued), true otherwise. The system asking the program to end
  // arrives as Close.
  virtual bool pump() = 0;
  // Sends Close synchronously; unless the handler handles it, the window is
  // destroyed, which sends Destroy.
  virtual void close() = 0;
  // Destroys the window (sends Destroy when it existed).
  virtual void destroy() = 0;
  // Posts the quit: pump() returns false after the message being handled.
  virtual void postQuit() = 0;

  // The backend's own handle (SDL_Window* for the SDL window), for host
  // backends such as the GL device; null for windows that have none.
  virtual void* nativeHandle() const = 0;
};

} // namespace host
