// Synthetic SDL events for tests; see SdlEventInjector.h.
#include "host/SdlEventInjector.h"

#include "host/Window.h"
#include "host/XHandles.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace host {

// Builds SDL events by hand and pushes them onto SDL's queue, addressed to one window by the id
// taken here. Each sender reports success only when SDL_PushEvent returns 1; 0 means an event
// filter dropped it and a negative value is an error. Mouse moves remember their point, which
// later button events carry and the next move measures its distance from. With no native window
// the id stays 0 and mouseMove() refuses, while the other senders still push.
SdlEventInjector::SdlEventInjector(const Window& window) {
  if (auto* w = static_cast<SDL_Window*>(window.nativeHandle())) {
    window_ = w;
    windowId_ = SDL_GetWindowID(w);
  }
}

bool SdlEventInjector::key(bool down, uint32_t usage, uint16_t mods, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = windowId_;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(usage);
  // The key code comes from SDL's current layout, so one usage id can give different symbols on
  // different layouts.
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  uint16_t mod = KMOD_NONE;
  // Flags combine: ModShift | ModCtrl (3) becomes KMOD_LSHIFT | KMOD_LCTRL. Only this event
  // carries them; SDL's own modifier state does not change.
  if (mods & ModShift) mod |= KMOD_LSHIFT;
  if (mods & ModCtrl) mod |= KMOD_LCTRL;
  if (mods & ModAlt) mod |= KMOD_LALT;
  if (mods & ModAltGr) mod |= KMOD_MODE;
  if (mods & ModRightAlt) mod |= KMOD_RALT;
  e.key.keysym.mod = mod;
  return SDL_PushEvent(&e) == 1;
}

bool SdlEventInjector::keyDown(uint32_t usage, uint16_t mods, bool repeat) {
  return key(true, usage, mods, repeat);
}

bool SdlEventInjector::keyUp(uint32_t usage, uint16_t mods) { return key(false, usage, mods, false); }

bool SdlEventInjector::text(const std::string& utf8) {
  SDL_Event e{};
  // The array needs room for a terminating zero, which the zeroed event supplies. Longer text is
  // refused whole, since cutting it could split a UTF-8 character.
  if (utf8.size() >= sizeof e.text.text) return false;
  e.type = SDL_TEXTINPUT;
  e.text.timestamp = SDL_GetTicks();
  e.text.windowID = windowId_;
  std::memcpy(e.text.text, utf8.data(), utf8.size());
  return SDL_PushEvent(&e) == 1;
}

bool SdlEventInjector::windowEvent(WindowEvent event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.windowID = windowId_;
  // Only the notification is pushed; the real window is not minimized, focused or closed by it.
  switch (event) {
    case WindowEvent::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case WindowEvent::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case WindowEvent::Minimized: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case WindowEvent::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case WindowEvent::Maximized: e.window.event = SDL_WINDOWEVENT_MAXIMIZED; break;
    case WindowEvent::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
  }
  return SDL_PushEvent(&e) == 1;
}

bool SdlEventInjector::mouseMove(int x, int y) {
  if (window_ == nullptr) return false;
  SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window_), x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.windowID = windowId_;
  e.motion.state = SDL_GetMouseState(nullptr, nullptr);
  e.motion.x = x;
  e.motion.y = y;
  // After a move to (100, 50), a move to (90, 70) reports -10 and 20. The first move counts from
  // (0, 0).
  e.motion.xrel = x - x_;
  e.motion.yrel = y - y_;
  x_ = x;
  y_ = y;
  return SDL_PushEvent(&e) == 1;
}

bool SdlEventInjector::mouseButton(int sdlButton, bool down) {
  // SDL holds the button in 8 bits, so 256 would otherwise wrap to 0.
  if (sdlButton < 1 || sdlButton > 255) return false;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.timestamp = SDL_GetTicks();
  e.button.windowID = windowId_;
  e.button.button = static_cast<Uint8>(sdlButton);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x_;
  e.button.y = y_;
  return SDL_PushEvent(&e) == 1;
}

bool SdlEventInjector::systemQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  e.quit.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

int SdlEventInjector::systemEventsWaiting() const {
  auto* display = static_cast<Display*>(xHandlesOf(window_).display);
  if (display == nullptr) return -1;
  // XEventsQueued reads the connection only while its queue is empty: a queue
  // that still holds a few events would hide every later one. A round trip
  // reads in everything the server sent before it.
  XSync(display, False);
  // QueuedAlready counts without reading the connection, which is enough after the sync. The False
  // given to XSync keeps the queued events; True would discard them.
  return XEventsQueued(display, QueuedAlready);
}

} // namespace host
