#pragma once
// Puts made-up input into SDL's event queue as if the system had sent it, and
// drives SDL's virtual joystick, so tests can run the SDL input path without a
// display (SDL_VIDEODRIVER=dummy) or a gamepad. pump() stands in for the
// window's event pump.

#include <cstdint>
#include <functional>
#include <string>

namespace host {

class SdlInputInjector {
public:
  enum Mod : uint16_t { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4 };
  // Hat positions as bits, combined for the diagonals.
  enum Hat : uint8_t { HatCentred = 0, HatUp = 1, HatRight = 2, HatDown = 4, HatLeft = 8 };

  // Starts SDL's video and joystick support, with SDL's queue emptied; stops
  // them again when destroyed.
  SdlInputInjector();
  ~SdlInputInjector();
  SdlInputInjector(const SdlInputInjector&) = delete;
  SdlInputInjector& operator=(const SdlInputInjector&) = delete;

  // False (and errorText() says why) when SDL could not be started.
  bool ready() const { return ready_; }
  std::string errorText() const { return error_; }

  // Each returns false when SDL refused the event. Keys by SDL scan code (the
  // USB HID usage id); buttons by SDL's numbers (1 left, 2 middle, 3 right).
  bool key(int scancode, bool down, uint16_t mods = ModNone, bool repeat = false);
  bool text(const std::string& utf8); // at most 31 bytes: one SDL text event
  bool mouseButton(int sdlButton, bool down);
  bool mouseMotion(int dx, int dy);
  bool wheel(float notches, bool flipped = false);
  bool focus(bool gained);

  // SDL's virtual joystick; its changes reach the queue at the next pump().
  // attachJoystick answers false when one is attached already or SDL refused.
  bool attachJoystick(int axes, int buttons, int hats);
  bool joystickButton(int button, bool down);
  bool joystickAxis(int axis, int16_t value);
  bool joystickHat(int hat, uint8_t position);
  bool detachJoystick();

  // Takes every waiting event from SDL's queue, as the window's pump does, and
  // hands each (an SDL_Event*) to handler. Returns the number of events.
  int pump(const std::function<void(const void* event)>& handler);

private:
  bool ready_ = false;
  std::string error_;
  int joystickIndex_ = -1;
  void* joystick_ = nullptr; // SDL_Joystick*
};

} // namespace host
