#pragma once
// Engine::cInput: keyboard, mouse and joystick as signals. poll() (once a frame,
// on the frame thread) fires one signal per input code, the value signals for
// mouse and joystick movement, and the character and key-down signals fed by
// the window procedure through queueChar/queueKeyDown. Codes: InputCodes.h.
// A device that is released or lost is acquired again and delivers from the
// next poll on; an unplugged joystick is dropped (hasJoystick() turns false)
// until a joystick is plugged in again, which the next poll picks up.

#include <array>
#include <bitset>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/platform/ApplicationParams.h"
#include "engine/platform/InputCodes.h"
#include "host/InputBackend.h"

namespace Engine {

class cInput : public cSingleton<cInput> {
public:
  using Connection = boost::signals2::connection;
  using CodeSignal = boost::signals2::signal<void()>;
  // One UTF-16 code unit from the window's character messages.
  using CharSignal = boost::signals2::signal<void(char16_t)>;
  // A Windows virtual-key code from the window's key-down messages.
  using KeyDownSignal = boost::signals2::signal<void(uint32_t)>;
  // (value code, value): INPUT_MOUSE_X.. or INPUT_JOYSTICK_X.. (InputCodes.h).
  using ValueSignal = boost::signals2::signal<void(eControl, int32_t)>;

  // Each queue keeps at most this many entries between two polls.
  static constexpr size_t queueSize = 1024;

  // Reads the devices through SDL (host/SdlInputBackend.h).
  explicit cInput(const cApplicationParams& params);
  // Reads them through the given backend (not null), which the service owns.
  cInput(const cApplicationParams& params, std::unique_ptr<host::InputBackend> backend);
  // Puts the cursor back to the one current at construction.
  virtual ~cInput();

  // code 0..1100 (InputCodes.h); any other code gives a connection that is not
  // connected. The handler runs inside poll().
  virtual Connection connectKey(int code, const CodeSignal::slot_type& handler);
  // Disconnects connection; code is not needed and not used.
  virtual void disconnectKey(int code, Connection connection);
  virtual Connection connectChar(const CharSignal::slot_type& handler);
  virtual void disconnectChar(Connection connection);
  virtual Connection connectMouseValue(const ValueSignal::slot_type& handler);
  virtual void disconnectMouseValue(Connection connection);
  virtual Connection connectKeyDown(const KeyDownSignal::slot_type& handler);
  virtual void disconnectKeyDown(Connection connection);
  virtual Connection connectJoystickValue(const ValueSignal::slot_type& handler);
  virtual void disconnectJoystickValue(Connection connection);

  // The window procedure's queues, delivered in arrival order by the next poll;
  // entries beyond queueSize are dropped. key: the key that made the character
  // (a DirectInput number), 0 when no key is known (an input method's text).
  virtual void queueChar(char16_t ch, int key = 0);
  virtual void queueKeyDown(uint32_t virtualKey);
  // The next poll fires INPUT_MOUSE_PRESSED then INPUT_MOUSE_RELEASED (button 0,
  // never swapped, without INPUT_ANY), as a click would.
  virtual void queueClick();
  // The next poll sends INPUT_MOUSE_WHEEL with the value 0.
  virtual void queueWheelReset();

  // Delivers, in this order: queued characters (dropped when nobody listens),
  // queued key-downs, keyboard events (each followed by INPUT_ANY), mouse
  // buttons and joystick buttons (INPUT_ANY once for both, unless a key fired
  // it), a queued click, a queued wheel reset, mouse movement (values that are
  // not 0), and the joystick's axes, sliders (always) and hats (not centred).
  virtual void poll();

  // The keys and mouse buttons held now (as this service saw them) send
  // neither their release code nor INPUT_ANY when they come up: the stroke
  // that ended one screen must not act on the next. A new press of one of them
  // counts again. The characters of the key pressed last, when it is still
  // held, are dropped as well until it comes up or is pressed anew: they are
  // its auto-repeat, or its own character still on its way. Each character
  // names the key that made it (queueChar), so keys pressed meanwhile, with a
  // virtual-key code or not, neither type those repeats nor lose their own
  // characters, and characters no key made are never dropped.
  virtual void dropReleasesOfHeld();
  // The characters queued now and those the next poll would deliver (struck
  // while this frame runs) are dropped: a screen that ends on a key and builds
  // the next in the same frame keeps the keys struck meanwhile out of the next
  // screen's text box. The poll after that delivers again.
  virtual void dropCharactersUntilNextPoll();

  // Whether key (DirectInput number 0..255) is held; false for other numbers.
  // The keyboard state is read at most once between two polls.
  virtual bool isKeyDown(int key);
  // The key's name ("Esc", "L Shift"); a key without one answers "", and from
  // then on has "" as its name.
  virtual const std::string& keyName(int key);

  virtual bool isMouseExclusive() const { return mouseExclusive_; }
  // Exclusive: the pointer is captured and reports relative motion only.
  virtual void setMouseExclusive(bool exclusive);
  virtual bool hasJoystick() const { return joystick_; }
  virtual bool isJoystickExclusive() const { return joystickExclusive_; }
  // Does nothing without a joystick.
  virtual void setJoystickExclusive(bool exclusive);

  // Shows cursor (an opaque host cursor) unless it is the one set last.
  virtual void setCursor(host::CursorHandle cursor);
  // Back to the cursor that was current at construction.
  virtual void restoreCursor();
  // The cursor set last; null until one is set.
  virtual host::CursorHandle getCursor() const { return cursor_; }

  // Take and release keyboard, mouse and the joystick, when the window is
  // activated and deactivated. acquire answers false when a device refused.
  bool acquire();
  bool unacquire();

private:
  using Device = host::InputBackend::Device;
  using Result = host::InputBackend::Result;

  // True when the read succeeded; otherwise the device is acquired again (and an
  // unplugged joystick dropped) so that it delivers from the next poll on.
  bool readSucceeded(Device device, Result result);
  // A joystick plugged in while there was none becomes the service's, taken
  // with the exclusive setting it had.
  void pickUpJoystick();
  void fire(int code) { codeSignals_[static_cast<size_t>(code)](); }
  void deliverCharacters();
  void deliverKeyDowns();
  // Takes the backend's keyboard events for this poll; fireKeyboard fires them.
  void readKeyboard();
  // The dropped key's characters count again.
  void endStaleKey();
  void fireKeyboard(bool& anyFired);
  void readMouseButtons(bool& anyFired);
  void readJoystickButtons(bool& anyFired);
  void readMouseState();
  void readJoystickState();

  std::unique_ptr<host::InputBackend> backend_;
  bool joystick_ = false;
  std::vector<host::InputBackend::KeyEvent> keyboardEvents_;
  std::vector<host::InputBackend::ButtonEvent> mouseEvents_;
  std::vector<host::InputBackend::ButtonEvent> joystickEvents_;
  std::array<char16_t, queueSize> charQueue_{};
  // For each queued character, the key that made it (0: none known).
  std::array<int, queueSize> charKeys_{};
  size_t charCount_ = 0;
  bool dropCharacters_ = false;
  std::array<uint32_t, queueSize> keyDownQueue_{};
  size_t keyDownCount_ = 0;
  // The key pressed last (a DirectInput number), and, while its characters
  // are dropped (dropReleasesOfHeld), that key.
  int lastPressedKey_ = -1;
  int staleKey_ = -1;
  std::array<CodeSignal, INPUT_CODE_COUNT> codeSignals_;
  ValueSignal mouseValueSignal_;
  CharSignal charSignal_;
  KeyDownSignal keyDownSignal_;
  ValueSignal joystickValueSignal_;
  uint8_t keyState_[256] = {};
  bool keyStateValid_ = false;
  std::map<int, std::string> keyNames_;
  bool mouseExclusive_ = false;
  bool joystickExclusive_ = false;
  host::CursorHandle cursor_ = nullptr;
  host::CursorHandle defaultCursor_ = nullptr;
  bool clickPending_ = false;
  bool wheelResetPending_ = false;
  // Held as the events said, and those whose release is dropped.
  std::bitset<256> keysHeld_, keyReleasesDropped_;
  std::bitset<8> buttonsHeld_, buttonReleasesDropped_;
};

// The program's one input service; null when none exists.
inline cInput* getInput() { return cInput::getInstance(); }

} // namespace Engine
