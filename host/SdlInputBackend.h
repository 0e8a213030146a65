#pragma once
// The input backend over SDL2. It reads nothing from SDL's queue itself: the
// window's event pump hands it every event through input::feedSdlEvent, and it
// buffers key (SDL scan code -> DirectInput number, repeats dropped), mouse and
// joystick events between the service's reads. The joystick is SDL's first one,
// opened at construction; when it is unplugged its reads answer Lost, and a pad
// plugged in later (SDL's device-added event) becomes the joystick, released.
// Like a DirectInput device used in the foreground, nothing can be acquired
// while the window has lost the input focus.

#include <cstdint>
#include <memory>

#include "host/InputBackend.h"
#include "host/Window.h"

namespace host {

class SdlInputBackend : public InputBackend {
public:
  // Starts SDL's joystick support (a failure only leaves the joystick out) and
  // becomes the backend that input::feedSdlEvent feeds.
  SdlInputBackend();
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  // One SDL event (an SDL_Event*); events of no interest are ignored.
  void feedEvent(const void* sdlEvent);

  bool acquire(Device device) override;
  void unacquire(Device device) override;
  Result readKeyboard(std::vector<KeyEvent>& events) override;
  Result readMouseButtons(std::vector<ButtonEvent>& events) override;
  Result readJoystickButtons(std::vector<ButtonEvent>& events) override;
  Result mouseState(MouseMotion& motion) override;
  Result joystickState(JoystickState& state) override;
  // X and the desktop apply a swap before SDL sees the buttons.
  bool mouseButtonsSwapped() override { return false; }
  bool joystickPresent() const override;
  void keyState(uint8_t (&state)[256]) override;
  void setExclusive(Device device, bool exclusive) override;
  CursorHandle currentCursor() override;
  void setCursor(CursorHandle cursor) override;

private:
  struct State;
  std::unique_ptr<State> s_;
};

// The DirectInput key number of an SDL scan code; 0 for keys DirectInput has no
// number for and for values outside SDL's range.
uint8_t directInputKey(int sdlScancode);

namespace input {

// Hands one SDL event (an SDL_Event*) to the live SdlInputBackend; does nothing
// when there is none. The window's pump calls it for every event it takes.
void feedSdlEvent(const void* sdlEvent);

// A sink for Window::setRawEventSink that hands every event to feedSdlEvent.
// Lives for the whole process.
RawEventSink& sdlEventSink();

} // namespace input
} // namespace host
