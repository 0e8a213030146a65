#pragma once
// Keyboard, mouse and joystick as the input service reads them: buffered button
// events, relative mouse movement, absolute joystick state and the held keys, in
// DirectInput's numbering. Backends: host/SdlInputBackend.h (SDL2) and
// host/ScriptedInputBackend.h (tests). Devices start released (not acquired).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// An opaque cursor of the backend (SDL_Cursor* for SDL); null when there is none.
using CursorHandle = void*;

class InputBackend {
public:
  enum class Device { Keyboard, Mouse, Joystick };

  enum class Result {
    Ok,
    // The device is released: nothing was read. Acquire it and read again.
    NotAcquired,
    // The device went away (a joystick unplugged) or lost its input: nothing was
    // read and the device is released. joystickPresent() tells whether the
    // joystick still exists.
    Lost,
  };

  // key: DirectInput key number (DIK_*), 1 to 255.
  struct KeyEvent {
    uint8_t key = 0;
    bool pressed = false;
  };

  // button: 0 to 7 for the mouse (0 left, 1 right, 2 middle, 3 and 4 the side
  // buttons), 0 to 31 for the joystick.
  struct ButtonEvent {
    uint8_t button = 0;
    bool pressed = false;
  };

  // Movement since the previous read. dx, dy: mouse units (pixels of relative
  // motion); wheel: 120 per notch, positive away from the user.
  struct MouseMotion {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
  };

  static constexpr uint32_t hatCentred = 0xFFFFFFFFu;

  // axes: X, Y, Z, rotation X, Y, Z, each -32768 to 32768 (0 for an axis the
  // stick lacks); sliders likewise; hats in hundredths of a degree clockwise from
  // up (0 to 31500), hatCentred when centred or missing.
  struct JoystickState {
    int32_t axes[6] = {0, 0, 0, 0, 0, 0};
    int32_t sliders[2] = {0, 0};
    uint32_t hats[4] = {hatCentred, hatCentred, hatCentred, hatCentred};
  };

  // Each device buffers at most this many events between two reads; later ones
  // are dropped.
  static constexpr size_t bufferSize = 1024;

  virtual ~InputBackend() = default;

  // Takes the device for reading. False when it cannot be taken now (the
  // program is in the background, or there is no joystick).
  virtual bool acquire(Device device) = 0;
  // Releases it: buffered events are dropped, so are those that arrive from now
  // on, and reads answer NotAcquired. Releasing a released device does nothing.
  virtual void unacquire(Device device) = 0;

  // Each read replaces the contents of events with the events buffered since the
  // previous read, oldest first, and empties the buffer. Key repeats are never
  // buffered.
  virtual Result readKeyboard(std::vector<KeyEvent>& events) = 0;
  virtual Result readMouseButtons(std::vector<ButtonEvent>& events) = 0;
  virtual Result readJoystickButtons(std::vector<ButtonEvent>& events) = 0;

  // Movement summed since the previous read; then starts again from zero.
  virtual Result mouseState(MouseMotion& motion) = 0;
  virtual Result joystickState(JoystickState& state) = 0;

  // Whether the user's settings exchange the left and right buttons in the
  // events above (then the service exchanges codes 0 and 1 back).
  virtual bool mouseButtonsSwapped() = 0;
  virtual bool joystickPresent() const = 0;

  // The held keys by DirectInput key number: bit 0x80 set when the key is down.
  // All zero while the keyboard is released.
  virtual void keyState(uint8_t (&state)[256]) = 0;

  // Exclusive use of the mouse (or joystick): the pointer is captured and moves
  // report relative motion only. Keyboard: ignored.
  virtual void setExclusive(Device device, bool exclusive) = 0;

  virtual CursorHandle currentCursor() = 0;
  virtual void setCursor(CursorHandle cursor) = 0;
};

} // namespace host
