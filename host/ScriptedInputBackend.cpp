// The test-driven input backend; see ScriptedInputBackend.h.
#include "host/ScriptedInputBackend.h"

#include <cstring>
#include <utility>

namespace host {
namespace {

// Simulates the input devices in memory: script calls set per-device flags and fill queues, and
// the read calls ask readable() first, then hand the queued input over and leave the queue empty.
// Input is queued only while its device is acquired, so acquire() must come before the script
// plays it. Losing a device, unplugging the joystick and going to the background all pass through
// unacquire(), which also drops whatever was still waiting.
template <class Event>
void buffer(std::vector<Event>& events, const Event& event) {
  // A full queue keeps its oldest events and drops the new one.
  if (events.size() < InputBackend::bufferSize) events.push_back(event);
}

template <class Event>
void handOver(std::vector<Event>& buffered, std::vector<Event>& out) {
  // Emptied before the swap, because the caller's old contents would otherwise become the next
  // buffered events.
  out.clear();
  std::swap(buffered, out);
}

} // namespace

ScriptedInputBackend::ScriptedInputBackend(CursorHandle systemCursor) : cursor_(systemCursor) {}

void ScriptedInputBackend::key(uint8_t dik, bool pressed) {
  // Set before the acquired check, so a key pressed while the keyboard is released shows in
  // keyState() after acquire() although no event was queued for it.
  held_[dik] = pressed ? 0x80 : 0;
  if (state(Device::Keyboard).acquired) buffer(keys_, KeyEvent{dik, pressed});
}

void ScriptedInputBackend::mouseButton(uint8_t button, bool pressed) {
  if (state(Device::Mouse).acquired) buffer(mouseButtons_, ButtonEvent{button, pressed});
}

void ScriptedInputBackend::moveMouse(int32_t dx, int32_t dy) {
  if (!state(Device::Mouse).acquired) return;
  // Moves add up between reads: (3, 0) then (2, -1) is read as one motion of (5, -1).
  motion_.dx += dx;
  motion_.dy += dy;
}

void ScriptedInputBackend::turnWheel(int32_t amount) {
  if (state(Device::Mouse).acquired) motion_.wheel += amount;
}

void ScriptedInputBackend::setButtonsSwapped(bool swapped) { swapped_ = swapped; }

void ScriptedInputBackend::plugJoystick() {
  joystick_ = true;
  state(Device::Joystick).acquired = false;
  state(Device::Joystick).lost = false;
  state(Device::Joystick).exclusive = false;   // a new device
}

void ScriptedInputBackend::unplugJoystick() {
  joystick_ = false;
  unacquire(Device::Joystick);
}

void ScriptedInputBackend::joystickButton(uint8_t button, bool pressed) {
  if (joystick_ && state(Device::Joystick).acquired)
    buffer(joystickButtons_, ButtonEvent{button, pressed});
}

void ScriptedInputBackend::setJoystickState(const JoystickState& state) { joystickState_ = state; }

void ScriptedInputBackend::loseDevice(Device device) {
  // unacquire() leaves the lost mark alone; a later successful acquire() clears it, so a device
  // acquired again before its next read never answers Lost.
  unacquire(device);
  state(device).lost = true;
}

void ScriptedInputBackend::setForeground(bool foreground) {
  foreground_ = foreground;
  // Returning to the foreground acquires nothing; each device needs its own acquire() call.
  if (foreground) return;
  unacquire(Device::Keyboard);
  unacquire(Device::Mouse);
  unacquire(Device::Joystick);
}

bool ScriptedInputBackend::isAcquired(Device device) const { return state(device).acquired; }

int ScriptedInputBackend::acquireCalls(Device device) const { return state(device).acquireCalls; }

bool ScriptedInputBackend::isExclusive(Device device) const { return state(device).exclusive; }

bool ScriptedInputBackend::acquire(Device device) {
  DeviceState& s = state(device);
  // Counted before the refusal below, so failed attempts show in acquireCalls() too.
  ++s.acquireCalls;
  if (!foreground_ || (device == Device::Joystick && !joystick_)) return false;
  s.acquired = true;
  s.lost = false;
  return true;
}

void ScriptedInputBackend::unacquire(Device device) {
  state(device).acquired = false;
  switch (device) {
    case Device::Keyboard: keys_.clear(); break;
    case Device::Mouse:
      mouseButtons_.clear();
      motion_ = MouseMotion{};
      break;
    case Device::Joystick: joystickButtons_.clear(); break;
  }
}

InputBackend::Result ScriptedInputBackend::readable(Device device) {
  DeviceState& s = state(device);
  if (device == Device::Joystick && !joystick_) return Result::Lost;
  // The mark answers once: after loseDevice() the first read gives Lost, the next NotAcquired. An
  // unplugged joystick is caught above and answers Lost on every read.
  if (s.lost) {
    s.lost = false;
    return Result::Lost;
  }
  return s.acquired ? Result::Ok : Result::NotAcquired;
}

InputBackend::Result ScriptedInputBackend::readKeyboard(std::vector<KeyEvent>& events) {
  events.clear();
  const Result result = readable(Device::Keyboard);
  if (result == Result::Ok) handOver(keys_, events);
  return result;
}

InputBackend::Result ScriptedInputBackend::readMouseButtons(std::vector<ButtonEvent>& events) {
  events.clear();
  const Result result = readable(Device::Mouse);
  if (result == Result::Ok) handOver(mouseButtons_, events);
  return result;
}

InputBackend::Result ScriptedInputBackend::readJoystickButtons(std::vector<ButtonEvent>& events) {
  events.clear();
  const Result result = readable(Device::Joystick);
  if (result == Result::Ok) handOver(joystickButtons_, events);
  return result;
}

InputBackend::Result ScriptedInputBackend::mouseState(MouseMotion& motion) {
  const Result result = readable(Device::Mouse);
  // A failed read leaves the caller's motion untouched, whereas the event reads empty their list
  // first.
  if (result != Result::Ok) return result;
  motion = motion_;
  motion_ = MouseMotion{};
  return result;
}

InputBackend::Result ScriptedInputBackend::joystickState(JoystickState& state) {
  const Result result = readable(Device::Joystick);
  // A state, not a queue: it is copied without being used up, so repeated reads give the same
  // answer.
  if (result == Result::Ok) state = joystickState_;
  return result;
}

void ScriptedInputBackend::keyState(uint8_t (&state)[256]) {
  ++keyStateReads_;
  // The parameter hides the method of the same name, hence this->. A released keyboard reads as
  // all keys up while held_ keeps the real state.
  if (this->state(Device::Keyboard).acquired)
    std::memcpy(state, held_, sizeof held_);
  else
    std::memset(state, 0, sizeof held_);
}

void ScriptedInputBackend::setExclusive(Device device, bool exclusive) {
  state(device).exclusive = exclusive;
}

void ScriptedInputBackend::setCursor(CursorHandle cursor) {
  cursor_ = cursor;
  ++cursorSets_;
}

} // namespace host
