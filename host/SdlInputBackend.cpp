// SDL2 input backend: events buffered between reads; see SdlInputBackend.h.
#include "host/SdlInputBackend.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace host {
namespace {

// The one backend that feedSdlEvent reaches, null while there is none. Returning a reference lets
// the constructor and destructor assign through the same function that readers call.
SdlInputBackend*& liveBackend() {
  static SdlInputBackend* backend = nullptr;
  return backend;
}

using ScancodeTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

// Builds the scan code to DirectInput number table. Entries left unset stay 0, which
// directInputKey returns as "no number" and feedEvent drops.
ScancodeTable makeScancodeTable() {
  ScancodeTable t{};
  // Numbers a run of keys consecutively, so it only fits ranges that are contiguous and in the
  // same order on both sides. F1 to F10 from 0x3B, for instance, end at 0x44.
  const auto row = [&t](SDL_Scancode first, SDL_Scancode last, uint8_t dik) {
    for (int sc = first; sc <= last; ++sc) t[static_cast<size_t>(sc)] = dik++;
  };
  const auto one = [&t](SDL_Scancode sc, uint8_t dik) { t[static_cast<size_t>(sc)] = dik; };

  one(SDL_SCANCODE_ESCAPE, 0x01);
  row(SDL_SCANCODE_1, SDL_SCANCODE_0, 0x02); // SDL and DirectInput both run 1..9, 0
  one(SDL_SCANCODE_MINUS, 0x0C);
  one(SDL_SCANCODE_EQUALS, 0x0D);
  one(SDL_SCANCODE_BACKSPACE, 0x0E);
  one(SDL_SCANCODE_TAB, 0x0F);
  // SDL numbers letters alphabetically, DirectInput by keyboard row.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const uint8_t rowStart[] = {0x10, 0x1E, 0x2C};
  // The letter picks the SDL code and its place in the row picks the DirectInput number: S is A +
  // 18 in SDL and second in its row, so it gets 0x1E + 1 = 0x1F.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i] != '\0'; ++i)
      one(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (rows[r][i] - 'A')),
          static_cast<uint8_t>(rowStart[r] + i));
  one(SDL_SCANCODE_LEFTBRACKET, 0x1A);
  one(SDL_SCANCODE_RIGHTBRACKET, 0x1B);
  one(SDL_SCANCODE_RETURN, 0x1C);
  one(SDL_SCANCODE_LCTRL, 0x1D);
  one(SDL_SCANCODE_SEMICOLON, 0x27);
  one(SDL_SCANCODE_APOSTROPHE, 0x28);
  one(SDL_SCANCODE_GRAVE, 0x29);
  one(SDL_SCANCODE_LSHIFT, 0x2A);
  one(SDL_SCANCODE_BACKSLASH, 0x2B);
  one(SDL_SCANCODE_NONUSHASH, 0x2B); // the same key position on ISO keyboards
  one(SDL_SCANCODE_COMMA, 0x33);
  one(SDL_SCANCODE_PERIOD, 0x34);
  one(SDL_SCANCODE_SLASH, 0x35);
  one(SDL_SCANCODE_RSHIFT, 0x36);
  one(SDL_SCANCODE_KP_MULTIPLY, 0x37);
  one(SDL_SCANCODE_LALT, 0x38);
  one(SDL_SCANCODE_SPACE, 0x39);
  one(SDL_SCANCODE_CAPSLOCK, 0x3A);
  row(SDL_SCANCODE_F1, SDL_SCANCODE_F10, 0x3B);
  one(SDL_SCANCODE_NUMLOCKCLEAR, 0x45);
  one(SDL_SCANCODE_SCROLLLOCK, 0x46);
  row(SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_9, 0x47);
  one(SDL_SCANCODE_KP_MINUS, 0x4A);
  row(SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_6, 0x4B);
  one(SDL_SCANCODE_KP_PLUS, 0x4E);
  row(SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, 0x4F);
  one(SDL_SCANCODE_KP_0, 0x52);
  one(SDL_SCANCODE_KP_PERIOD, 0x53);
  one(SDL_SCANCODE_NONUSBACKSLASH, 0x56);
  one(SDL_SCANCODE_F11, 0x57);
  one(SDL_SCANCODE_F12, 0x58);
  row(SDL_SCANCODE_F13, SDL_SCANCODE_F15, 0x64);
  one(SDL_SCANCODE_INTERNATIONAL2, 0x70); // kana
  one(SDL_SCANCODE_INTERNATIONAL1, 0x73); // ro (Abnt C1)
  one(SDL_SCANCODE_INTERNATIONAL4, 0x79); // convert
  one(SDL_SCANCODE_INTERNATIONAL5, 0x7B); // no convert
  one(SDL_SCANCODE_INTERNATIONAL3, 0x7D); // yen
  one(SDL_SCANCODE_KP_EQUALS, 0x8D);
  one(SDL_SCANCODE_AUDIOPREV, 0x90);
  one(SDL_SCANCODE_AUDIONEXT, 0x99);
  one(SDL_SCANCODE_KP_ENTER, 0x9C);
  one(SDL_SCANCODE_RCTRL, 0x9D);
  one(SDL_SCANCODE_MUTE, 0xA0);
  one(SDL_SCANCODE_CALCULATOR, 0xA1);
  one(SDL_SCANCODE_AUDIOPLAY, 0xA2);
  one(SDL_SCANCODE_AUDIOSTOP, 0xA4);
  one(SDL_SCANCODE_VOLUMEDOWN, 0xAE);
  one(SDL_SCANCODE_VOLUMEUP, 0xB0);
  one(SDL_SCANCODE_AC_HOME, 0xB2);
  one(SDL_SCANCODE_KP_COMMA, 0xB3);
  one(SDL_SCANCODE_KP_DIVIDE, 0xB5);
  one(SDL_SCANCODE_PRINTSCREEN, 0xB7);
  one(SDL_SCANCODE_RALT, 0xB8);
  one(SDL_SCANCODE_PAUSE, 0xC5);
  one(SDL_SCANCODE_HOME, 0xC7);
  one(SDL_SCANCODE_UP, 0xC8);
  one(SDL_SCANCODE_PAGEUP, 0xC9);
  one(SDL_SCANCODE_LEFT, 0xCB);
  one(SDL_SCANCODE_RIGHT, 0xCD);
  one(SDL_SCANCODE_END, 0xCF);
  one(SDL_SCANCODE_DOWN, 0xD0);
  one(SDL_SCANCODE_PAGEDOWN, 0xD1);
  one(SDL_SCANCODE_INSERT, 0xD2);
  one(SDL_SCANCODE_DELETE, 0xD3);
  one(SDL_SCANCODE_LGUI, 0xDB);
  one(SDL_SCANCODE_RGUI, 0xDC);
  one(SDL_SCANCODE_APPLICATION, 0xDD);
  one(SDL_SCANCODE_POWER, 0xDE);
  one(SDL_SCANCODE_SLEEP, 0xDF);
  one(SDL_SCANCODE_AC_SEARCH, 0xE5);
  one(SDL_SCANCODE_AC_BOOKMARKS, 0xE6);
  one(SDL_SCANCODE_AC_REFRESH, 0xE7);
  one(SDL_SCANCODE_AC_STOP, 0xE8);
  one(SDL_SCANCODE_AC_FORWARD, 0xE9);
  one(SDL_SCANCODE_AC_BACK, 0xEA);
  one(SDL_SCANCODE_COMPUTER, 0xEB);
  one(SDL_SCANCODE_MAIL, 0xEC);
  one(SDL_SCANCODE_MEDIASELECT, 0xED);
  return t;
}

// SDL's buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons; DirectInput's
// 0 left, 1 right, 2 middle, 3 and 4. -1 for buttons beyond DirectInput's eight.
int directInputMouseButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // Buttons from 4 up only shift down by one, since DirectInput counts from 0: 4 becomes 3 and 8
    // becomes 7, while 0 and 9 give -1.
    default: return sdlButton >= 4 && sdlButton <= 8 ? sdlButton - 1 : -1;
  }
}

// SDL axes run -32768..32767; the service's range is -32768..32768.
int32_t directInputAxis(Sint16 value) {
  // Only the positive half is stretched, rounding to nearest: 32767 becomes 32768, 16384 becomes
  // 16385 and 1 stays 1. The largest product, 32767 * 32768, still fits in int32_t. Zero and
  // negative values pass through unchanged.
  return value > 0 ? (int32_t(value) * 32768 + 16383) / 32767 : value;
}

// Hat directions become hundredths of a degree clockwise from up, so right is 9000. The centred
// position and impossible combinations such as up with down fall to hatCentred.
uint32_t directInputHat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return InputBackend::hatCentred;
  }
}

// Once bufferSize events wait, new ones are dropped and the oldest stay in order, so a device that
// is acquired but not read cannot grow its buffer without bound.
template <class Event>
void buffer(std::vector<Event>& events, const Event& event) {
  if (events.size() < InputBackend::bufferSize) events.push_back(event);
}

// Clearing out before the swap is what leaves the buffer empty for the next events. Swapping also
// passes storage back and forth between reader and backend instead of copying events.
template <class Event>
void handOver(std::vector<Event>& buffered, std::vector<Event>& out) {
  out.clear();
  std::swap(buffered, out);
}

} // namespace

// The table is built once, at the first call. The range check must come before the cast, because a
// negative code would turn into a huge index.
uint8_t directInputKey(int sdlScancode) {
  static const ScancodeTable table = makeScancodeTable();
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return table[static_cast<size_t>(sdlScancode)];
}

struct SdlInputBackend::State {
  bool joystickSubsystem = false;
  // Starts true, so devices can be acquired before the first focus event arrives.
  bool focused = true;
  // Indexed by the numeric value of Device. Events for a device whose flag is false are discarded,
  // not kept for later.
  bool acquired[3] = {false, false, false};
  std::vector<KeyEvent> keys;
  std::vector<ButtonEvent> mouseButtons;
  std::vector<ButtonEvent> joystickButtons;
  // Sum of relative movement and wheel since the last mouseState: moves of 3 and -1 read as 2.
  MouseMotion motion;
  // Indexed by DirectInput key number, 0x80 while down and 0 while up.
  uint8_t held[256] = {};
  SDL_Joystick* joystick = nullptr;
  // SDL's instance id, which button and removal events carry. It is not the device index used for
  // opening; -1 means no joystick.
  SDL_JoystickID joystickId = -1;

  bool& acquiredFlag(Device d) { return acquired[static_cast<int>(d)]; }

  // Also drops the acquisition and the waiting buttons, so a pad opened afterwards starts released
  // and inherits nothing from the old one.
  void closeJoystick() {
    if (joystick == nullptr) return;
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    joystickId = -1;
    acquiredFlag(Device::Joystick) = false;
    joystickButtons.clear();
  }

  // Opens SDL's joystick at device index (released) when none is open.
  void openJoystick(int index) {
    // SDL also announces pads that were present at startup, so a device-added event can come for
    // the pad the constructor opened. This check makes that event do nothing.
    if (joystick != nullptr || !joystickSubsystem) return;
    joystick = SDL_JoystickOpen(index);
    if (joystick != nullptr) joystickId = SDL_JoystickInstanceID(joystick);
  }

  // Ok when the joystick may be read; closes it when SDL says it is gone.
  Result joystickReadable() {
    // Asking SDL directly notices an unplugged pad even before its removal event has been fed.
    // Lost is tested before NotAcquired because closing also clears the acquired flag.
    if (joystick != nullptr && !SDL_JoystickGetAttached(joystick)) closeJoystick();
    if (joystick == nullptr) return Result::Lost;
    return acquiredFlag(Device::Joystick) ? Result::Ok : Result::NotAcquired;
  }
};

SdlInputBackend::SdlInputBackend() : s_(new State) {
  s_->joystickSubsystem = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (s_->joystickSubsystem) {
    SDL_JoystickEventState(SDL_ENABLE);
    if (SDL_NumJoysticks() > 0) s_->openJoystick(0);
  }
  // A backend constructed later replaces this one as the receiver of events.
  liveBackend() = this;
}

SdlInputBackend::~SdlInputBackend() {
  // The comparison matters when a newer backend has taken over: destroying the older one must not
  // cut the newer one off.
  if (liveBackend() == this) liveBackend() = nullptr;
  // The joystick has to be closed while its subsystem still runs, and the subsystem is only
  // stopped if this object started it.
  s_->closeJoystick();
  if (s_->joystickSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Sorts one event into the buffers and sums that the read methods later hand out. Input for a
// device that is not acquired is ignored, so a fresh acquisition starts with nothing waiting.
void SdlInputBackend::feedEvent(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  State& s = *s_;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!s.acquiredFlag(Device::Keyboard)) break;
      const uint8_t dik = directInputKey(e.key.keysym.scancode);
      if (dik == 0) break;
      const bool pressed = e.type == SDL_KEYDOWN;
      s.held[dik] = pressed ? 0x80 : 0;
      // Comes after the held update, so a repeat marks its key as down without buffering a second
      // press. A key already down at acquisition therefore appears in keyState with its first
      // repeat.
      if (pressed && e.key.repeat != 0) break;
      buffer(s.keys, KeyEvent{dik, pressed});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!s.acquiredFlag(Device::Mouse)) break;
      const int button = directInputMouseButton(e.button.button);
      if (button < 0) break;
      buffer(s.mouseButtons, ButtonEvent{uint8_t(button), e.type == SDL_MOUSEBUTTONDOWN});
      break;
    }
    case SDL_MOUSEMOTION:
      if (!s.acquiredFlag(Device::Mouse)) break;
      s.motion.dx += e.motion.xrel;
      s.motion.dy += e.motion.yrel;
      break;
    // A notch counts 120 units, so with preciseY a quarter notch adds 30. Rounding to nearest
    // keeps a float slightly under a whole unit from losing that unit.
    case SDL_MOUSEWHEEL: {
      if (!s.acquiredFlag(Device::Mouse)) break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
      // Fine-grained wheels and touch pads report fractions of a notch.
      int32_t amount = static_cast<int32_t>(std::lround(double(e.wheel.preciseY) * 120.0));
#else
      int32_t amount = e.wheel.y * 120;
#endif
      // SDL reports reversed scrolling with the sign already turned; negating restores the wheel's
      // physical direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
      s.motion.wheel += amount;
      break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // Other joysticks may be open in the same process, so only events carrying this one's
      // instance id count.
      if (s.joystick == nullptr || e.jbutton.which != s.joystickId) break;
      if (!s.acquiredFlag(Device::Joystick) || e.jbutton.button >= 32) break;
      buffer(s.joystickButtons, ButtonEvent{e.jbutton.button, e.type == SDL_JOYBUTTONDOWN});
      break;
    case SDL_JOYDEVICEADDED:
      // which is a device index here: a pad plugged in (again) while none is open.
      s.openJoystick(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      // Here which is an instance id, unlike in the device-added event, and so can be compared
      // with joystickId.
      if (s.joystick != nullptr && e.jdevice.which == s.joystickId) {
        s.closeJoystick();
        // Another pad still plugged in takes its place.
        if (SDL_NumJoysticks() > 0) s.openJoystick(0);
      }
      break;
    case SDL_WINDOWEVENT:
      // Losing focus releases every device, and gaining it back only permits acquire again: the
      // caller has to reacquire each device itself.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        s.focused = false;
        unacquire(Device::Keyboard);
        unacquire(Device::Mouse);
        unacquire(Device::Joystick);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        s.focused = true;
      }
      break;
    default:
      break;
  }
}

// Refuses without focus, and for a joystick that is gone. NotAcquired is no obstacle, being the
// state this call changes. Acquiring a device twice keeps its waiting events.
bool SdlInputBackend::acquire(Device device) {
  if (!s_->focused) return false;
  if (device == Device::Joystick && s_->joystickReadable() == Result::Lost) return false;
  s_->acquiredFlag(device) = true;
  return true;
}

// Discards what was waiting without making release events. Zeroing held matters because key-ups
// are ignored from here on, and a key down at this moment would otherwise read as down forever.
void SdlInputBackend::unacquire(Device device) {
  State& s = *s_;
  s.acquiredFlag(device) = false;
  switch (device) {
    case Device::Keyboard:
      s.keys.clear();
      std::memset(s.held, 0, sizeof s.held);
      break;
    case Device::Mouse:
      s.mouseButtons.clear();
      s.motion = MouseMotion{};
      break;
    case Device::Joystick: s.joystickButtons.clear(); break;
  }
}

InputBackend::Result SdlInputBackend::readKeyboard(std::vector<KeyEvent>& events) {
  // Cleared before the check, so a refused read does not leave the caller with events from the
  // previous one.
  events.clear();
  if (!s_->acquiredFlag(Device::Keyboard)) return Result::NotAcquired;
  handOver(s_->keys, events);
  return Result::Ok;
}

InputBackend::Result SdlInputBackend::readMouseButtons(std::vector<ButtonEvent>& events) {
  events.clear();
  if (!s_->acquiredFlag(Device::Mouse)) return Result::NotAcquired;
  handOver(s_->mouseButtons, events);
  return Result::Ok;
}

// Can close the joystick as a side effect: when SDL says it is detached, the answer is Lost and
// the waiting buttons are gone.
InputBackend::Result SdlInputBackend::readJoystickButtons(std::vector<ButtonEvent>& events) {
  events.clear();
  const Result result = s_->joystickReadable();
  if (result == Result::Ok) handOver(s_->joystickButtons, events);
  return result;
}

// Reading consumes the movement, so two calls in a row give the sum and then the default
// MouseMotion. When not acquired, motion is left as the caller passed it.
InputBackend::Result SdlInputBackend::mouseState(MouseMotion& motion) {
  if (!s_->acquiredFlag(Device::Mouse)) return Result::NotAcquired;
  motion = s_->motion;
  s_->motion = MouseMotion{};
  return Result::Ok;
}

// Polls SDL's current values instead of using buffered events. On any result but Ok, state is left
// untouched.
InputBackend::Result SdlInputBackend::joystickState(JoystickState& state) {
  const Result result = s_->joystickReadable();
  if (result != Result::Ok) return result;
  SDL_Joystick* j = s_->joystick;
  // Axes, sliders and hats the pad lacks keep the defaults set here.
  state = JoystickState{};
  const int axes = SDL_JoystickNumAxes(j);
  for (int i = 0; i < 6 && i < axes; ++i)
    state.axes[i] = directInputAxis(SDL_JoystickGetAxis(j, i));
  // SDL has no separate sliders, so axes 6 and 7 serve as them. A pad with seven axes fills only
  // the first.
  for (int i = 0; i < 2 && 6 + i < axes; ++i)
    state.sliders[i] = directInputAxis(SDL_JoystickGetAxis(j, 6 + i));
  const int hats = SDL_JoystickNumHats(j);
  for (int i = 0; i < 4 && i < hats; ++i) state.hats[i] = directInputHat(SDL_JoystickGetHat(j, i));
  return result;
}

// Only asks and does not close, so a pad just pulled out is reported absent while its handle stays
// open until a joystick read, acquire or the removal event.
bool SdlInputBackend::joystickPresent() const {
  return s_->joystick != nullptr && SDL_JoystickGetAttached(s_->joystick);
}

void SdlInputBackend::keyState(uint8_t (&state)[256]) {
  // Kept from the events rather than SDL_GetKeyboardState so that it agrees with
  // what the buffered reads delivered, and is empty while released.
  std::memcpy(state, s_->held, sizeof s_->held);
}

// SDL's relative mode hides the cursor and keeps reporting motion when the pointer would hit an
// edge. For the other devices the request has no effect.
void SdlInputBackend::setExclusive(Device device, bool exclusive) {
  if (device == Device::Mouse) SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE);
}

// The cursor still belongs to SDL or to whoever created it; the caller must not free it.
CursorHandle SdlInputBackend::currentCursor() { return SDL_GetCursor(); }

void SdlInputBackend::setCursor(CursorHandle cursor) {
  SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
}

namespace input {

void feedSdlEvent(const void* sdlEvent) {
  if (sdlEvent != nullptr && liveBackend() != nullptr) liveBackend()->feedEvent(sdlEvent);
}

// The sink looks up the live backend at each event, so it can be installed before a backend exists
// and stay installed after one is destroyed.
RawEventSink& sdlEventSink() {
  struct Feed final : RawEventSink {
    void onRawEvent(const void* event) override { feedSdlEvent(event); }
  };
  static Feed feed;
  return feed;
}

} // namespace input
} // namespace host
