#pragma once
// The frame loop as toolkit controls meet it, for tests that script the player:
// a fake window whose cursor the test places, the real input service over a
// scripted backend, a timer with a fixed scaled step and the frame core. Each
// frame() polls the input (its signals reach the controls) and runs the update
// passes. Views still queued for deletion are deleted when the rig ends.

#include <memory>

#include "engine/platform/Input.h"
#include "engine/platform/Logic.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/ScriptedInputBackend.h"
#include "support/StepTimer.h"

namespace test {

class UiInputRig {
public:
  // Scaled frame time, seconds.
  static constexpr float FRAME_STEP = 0.1f;

  UiInputRig();
  ~UiInputRig();
  UiInputRig(const UiInputRig&) = delete;
  UiInputRig& operator=(const UiInputRig&) = delete;

  // Places the cursor at (x, y) on the virtual screen (the window lies at the
  // desktop's origin) and moves the mouse, so the next poll sends the pointer
  // signals.
  void moveTo(float x, float y);
  // The left button goes down or up; delivered by the next poll.
  void press();
  void release();
  // One UTF-16 unit for the character signal of the next poll, made by key
  // (a DirectInput number; 0: none known), as the window names it.
  void type(char16_t ch, int key = 0) { input->queueChar(ch, key); }
  // The window's key-down message (a Windows virtual-key code), sent before
  // the characters of a press and of each auto-repeat, as the window does.
  void keyDown(uint32_t virtualKey) { input->queueKeyDown(virtualKey); }
  // Runs count frames.
  void frame(int count = 1);
  // moveTo, frame, press, frame, release, frame.
  void clickAt(float x, float y);

  host::FakeWindow window;
  host::FakeClock clock;
  host::ScriptedInputBackend* devices = nullptr;  // owned by the input service
  std::unique_ptr<Engine::cInput> input;
  std::unique_ptr<StepTimer> timer;  // its step can be changed by the test
  std::unique_ptr<Engine::cLogic> logic;
};

} // namespace test
