#pragma once
// The input codes every handler of the input service connects to. Code signals
// (no arguments): keys by DirectInput key number (DIK_*), mouse and joystick
// buttons, pressed and released apart, and one code for any input. Value
// signals (code, value): mouse movement and wheel, joystick axes and hats.

#include <cstdint>

namespace Engine {

// The key numbers the engine and the game name, to add to INPUT_KEY_RELEASED or
// INPUT_KEY_PRESSED.
enum eKey : uint8_t {
  KEY_ESCAPE = 0x01,
  KEY_ENTER = 0x1C,
  KEY_SPACE = 0x39,
  KEY_NUMPAD_ENTER = 0x9C,
  KEY_PRINT_SCREEN = 0xB7,
};

enum eControl : uint32_t {
  // + DirectInput key number 0..255 (Escape 1, Enter 28, Space 57, Print Screen 183).
  INPUT_KEY_RELEASED = 0,
  INPUT_KEY_PRESSED = 0x100,
  // + mouse button 0..7 (0 primary, 1 secondary, 2 middle).
  INPUT_MOUSE_RELEASED = 0x200,
  INPUT_MOUSE_PRESSED = 0x208,
  // Mouse values: movement since the previous poll in mouse units; the wheel in
  // 120 per notch, positive away from the user.
  INPUT_MOUSE_X = 0x210,
  INPUT_MOUSE_Y = 0x211,
  INPUT_MOUSE_WHEEL = 0x212,
  // + joystick button 0..31.
  INPUT_JOYSTICK_RELEASED = 0x400,
  INPUT_JOYSTICK_PRESSED = 0x420,
  // Joystick values: axes and sliders -32768..32768, reported every poll.
  INPUT_JOYSTICK_X = 0x440,
  INPUT_JOYSTICK_Y = 0x441,
  INPUT_JOYSTICK_Z = 0x442,
  INPUT_JOYSTICK_RX = 0x443,
  INPUT_JOYSTICK_RY = 0x444,
  INPUT_JOYSTICK_RZ = 0x445,
  INPUT_JOYSTICK_SLIDER0 = 0x446,
  INPUT_JOYSTICK_SLIDER1 = 0x447,
  // + hat 0..3: hundredths of a degree clockwise from up; not sent while centred.
  INPUT_JOYSTICK_POV0 = 0x448,
  // Any keyboard event, or the first mouse or joystick button event of a poll.
  INPUT_ANY = 1100,
  // Number of code signals (codes 0..1100).
  INPUT_CODE_COUNT = 1101,
};

// The code of a key's release or press, the code a handler connects to; the
// key numbers above are not codes by themselves.
constexpr int keyReleased(eKey key) { return INPUT_KEY_RELEASED + key; }
constexpr int keyPressed(eKey key) { return INPUT_KEY_PRESSED + key; }

} // namespace Engine
