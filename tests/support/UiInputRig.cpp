// The scripted frame loop for toolkit tests; see UiInputRig.h.
#include "support/UiInputRig.h"

#include <gtest/gtest.h>

#include "engine/ui/View.h"

namespace test {

// Wires a scripted mouse, a fake window, a fixed-step timer and the frame core together. The mouse
// helpers only change the devices or the cursor; frame() then lets the controls see it.
UiInputRig::UiInputRig() {
  auto backend = std::make_unique<host::ScriptedInputBackend>();
  // Taken before the move below, which leaves backend null.
  devices = backend.get();
  input = std::make_unique<Engine::cInput>(Engine::cApplicationParams{}, std::move(backend));
  EXPECT_TRUE(input->acquire());
  EXPECT_TRUE(window.create(L"toolkit", true));
  timer = std::make_unique<StepTimer>(clock, FRAME_STEP);
  logic = std::make_unique<Engine::cLogic>(&window);
}

UiInputRig::~UiInputRig() {
  // Queued views are deleted first, while the frame core, timer and input still exist.
  Engine::cView::processDeferredDeletes();
  logic.reset();
  timer.reset();
  input.reset();
}

void UiInputRig::moveTo(float x, float y) {
  window.setCursorPosition({static_cast<int>(x), static_cast<int>(y)});
  devices->moveMouse(1, 0);
}

void UiInputRig::press() { devices->mouseButton(0, true); }

void UiInputRig::release() { devices->mouseButton(0, false); }

void UiInputRig::frame(int count) {
  for (int i = 0; i < count; ++i) {
    clock.advance(16);
    logic->frame();
  }
}

// Press and release each get a frame of their own, so separate polls deliver them.
void UiInputRig::clickAt(float x, float y) {
  moveTo(x, y);
  frame();
  press();
  frame();
  release();
  frame();
}

} // namespace test
