#pragma once
// An input backend driven by the test that owns it: the test plays key presses,
// button clicks, mouse movement, a joystick and device failures, and reads back
// what the service asked of the devices. Same rules as a real backend: devices
// start released, and events for a released device are dropped.

#include "host/InputBackend.h"

namespace host {

class ScriptedInputBackend : public InputBackend {
public:
  // systemCursor: what currentCursor() answers until setCursor() is called.
  explicit ScriptedInputBackend(CursorHandle systemCursor = nullptr);

  // --- the script ---
  // A key goes down or up (key: DirectInput key number). The held state follows
  // even while the keyboard is released; the event is buffered only while it is
  // acquired.
  void key(uint8_t dik, bool pressed);
  void mouseButton(uint8_t button, bool pressed);
  void moveMouse(int32_t dx, int32_t dy);
  void turnWheel(int32_t amount); // 120 per notch
  void setButtonsSwapped(bool swapped);

  // A joystick appears (released) or is unplugged; while it is gone its reads
  // answer Lost and acquiring it fails.
  void plugJoystick();
  void unplugJoystick();
  void joystickButton(uint8_t button, bool pressed);
  void setJoystickState(const JoystickState& state);

  // The device loses its input: it is released and its next read answers Lost.
  void loseDevice(Device device);
  // In the background every device is released and none can be acquired.
  void setForeground(bool foreground);

  // --- what the service did ---
  bool isAcquired(Device device) const;
  int acquireCalls(Device device) const;
  int keyStateReads() const { return keyStateReads_; }
  bool isExclusive(Device device) const;
  int cursorSets() const { return cursorSets_; }

  // --- InputBackend ---
  bool acquire(Device device) override;
  void unacquire(Device device) override;
  Result readKeyboard(std::vector<KeyEvent>& events) override;
  Result readMouseButtons(std::vector<ButtonEvent>& events) override;
  Result readJoystickButtons(std::vector<ButtonEvent>& events) override;
  Result mouseState(MouseMotion& motion) override;
  Result joystickState(JoystickState& state) override;
  bool mouseButtonsSwapped() override { return swapped_; }
  bool joystickPresent() const override { return joystick_; }
  void keyState(uint8_t (&state)[256]) override;
  void setExclusive(Device device, bool exclusive) override;
  CursorHandle currentCursor() override { return cursor_; }
  void setCursor(CursorHandle cursor) override;

private:
  struct DeviceState {
    bool acquired = false;
    bool lost = false;
    bool exclusive = false;
    int acquireCalls = 0;
  };

  DeviceState& state(Device device) { return devices_[static_cast<int>(device)]; }
  const DeviceState& state(Device device) const { return devices_[static_cast<int>(device)]; }
  // Ok when the device may be read now; otherwise why not (and the lost mark is used up).
  Result readable(Device device);

  DeviceState devices_[3];
  bool foreground_ = true;
  bool joystick_ = false;
  bool swapped_ = false;
  std::vector<KeyEvent> keys_;
  std::vector<ButtonEvent> mouseButtons_;
  std::vector<ButtonEvent> joystickButtons_;
  MouseMotion motion_;
  JoystickState joystickState_;
  uint8_t held_[256] = {};
  int keyStateReads_ = 0;
  CursorHandle cursor_ = nullptr;
  int cursorSets_ = 0;
};

} // namespace host
