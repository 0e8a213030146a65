// Synthetic SDL input for tests; see SdlInputInjector.h.
#include "host/SdlInputInjector.h"

#include <SDL.h>

#include <cstring>

namespace host {
namespace {

// Start and stop must name the same set, because SDL counts the users of each subsystem.
constexpr Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;

SDL_Joystick* asJoystick(void* j) { return static_cast<SDL_Joystick*>(j); }

} // namespace

// On failure ready_ stays false, which keeps attachJoystick from working and the destructor from
// stopping subsystems that were not started.
SdlInputInjector::SdlInputInjector() {
  ready_ = SDL_InitSubSystem(subsystems) == 0;
  if (!ready_) {
    error_ = std::string("SDL_InitSubSystem: ") + SDL_GetError();
    return;
  }
  // SDL's video stays up for the process once a window started it, and so does
  // its queue: what an earlier window left there is not this injector's input.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

SdlInputInjector::~SdlInputInjector() {
  // The virtual joystick must go while the joystick subsystem still runs. With none attached this
  // does nothing.
  detachJoystick();
  if (ready_) SDL_QuitSubSystem(subsystems);
}

// The modifiers travel in the event alone, always as the left-hand keys; SDL's own keyboard state
// does not change. The window id stays 0, which SdlWindow accepts as its own for keys.
bool SdlInputInjector::key(int scancode, bool down, uint16_t mods, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  Uint16 mod = KMOD_NONE;
  if (mods & ModShift) mod |= KMOD_LSHIFT;
  if (mods & ModCtrl) mod |= KMOD_LCTRL;
  if (mods & ModAlt) mod |= KMOD_LALT;
  e.key.keysym.mod = mod;
  // SDL answers 1 when queued, 0 when an event filter dropped it and a negative value on error, so
  // a filtered event also counts as refused.
  return SDL_PushEvent(&e) == 1;
}

bool SdlInputInjector::text(const std::string& utf8) {
  SDL_Event e{};
  // Equal size is refused too, because the last byte must remain the zero that ends the text.
  if (utf8.size() >= sizeof e.text.text) return false;
  e.type = SDL_TEXTINPUT;
  e.text.timestamp = SDL_GetTicks();
  std::memcpy(e.text.text, utf8.data(), utf8.size());
  return SDL_PushEvent(&e) == 1;
}

bool SdlInputInjector::mouseButton(int sdlButton, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.timestamp = SDL_GetTicks();
  e.button.button = static_cast<Uint8>(sdlButton);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  return SDL_PushEvent(&e) == 1;
}

// Only the relative movement is filled in; the absolute position in the event stays 0.
bool SdlInputInjector::mouseMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return SDL_PushEvent(&e) == 1;
}

// flipped sets the direction flag without changing the sign, so one notch with it set reads as
// -120 in SdlInputBackend.
bool SdlInputInjector::wheel(float notches, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.timestamp = SDL_GetTicks();
  // The cast drops fractions: 0.5 notches give 0 here, and only preciseY carries the half.
  e.wheel.y = static_cast<Sint32>(notches);
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 0, 18)
  e.wheel.preciseY = notches;
#endif
  return SDL_PushEvent(&e) == 1;
}

// With window id 0, SdlInputBackend acts on the event, but SdlWindow::pump does not take it as its
// own window's.
bool SdlInputInjector::focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return SDL_PushEvent(&e) == 1;
}

bool SdlInputInjector::attachJoystick(int axes, int buttons, int hats) {
  if (!ready_ || joystick_ != nullptr) return false;
  joystickIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
  if (joystickIndex_ < 0) return false;
  joystick_ = SDL_JoystickOpen(joystickIndex_);
  if (joystick_ == nullptr) {
    // A pad that cannot be opened is detached again, so a failed call leaves no stray device
    // behind.
    SDL_JoystickDetachVirtual(joystickIndex_);
    joystickIndex_ = -1;
    return false;
  }
  return true;
}

bool SdlInputInjector::joystickButton(int button, bool down) {
  return joystick_ != nullptr &&
         SDL_JoystickSetVirtualButton(asJoystick(joystick_), button, down ? 1 : 0) == 0;
}

bool SdlInputInjector::joystickAxis(int axis, int16_t value) {
  return joystick_ != nullptr &&
         SDL_JoystickSetVirtualAxis(asJoystick(joystick_), axis, value) == 0;
}

// The Hat bits equal SDL's, so position passes unconverted: HatUp with HatRight is 3, SDL's
// right-up.
bool SdlInputInjector::joystickHat(int hat, uint8_t position) {
  return joystick_ != nullptr &&
         SDL_JoystickSetVirtualHat(asJoystick(joystick_), hat, position) == 0;
}

// The fields are reset even if SDL refuses the detach, so attachJoystick can be tried again.
bool SdlInputInjector::detachJoystick() {
  if (joystick_ == nullptr) return false;
  const bool ok = SDL_JoystickDetachVirtual(joystickIndex_) == 0;
  SDL_JoystickClose(asJoystick(joystick_));
  joystick_ = nullptr;
  joystickIndex_ = -1;
  return ok;
}

// Events that the handler pushes are taken in the same call. The pointer is valid only during the
// handler call, since e is reused; an empty handler just drains and counts.
int SdlInputInjector::pump(const std::function<void(const void* event)>& handler) {
  int count = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ++count;
    if (handler) handler(&e);
  }
  return count;
}

} // namespace host
