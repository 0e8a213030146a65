#pragma once
// A timer whose scaled step, in seconds per frame, the test sets: every frame
// advances animations by exactly `step`, whatever the clock says.

#include "engine/platform/Timer.h"
#include "host/Clock.h"

namespace test {

class StepTimer : public Engine::cTimer {
public:
  StepTimer(host::Clock& clock, float step);
  float getScaledDelta() const override { return step; }

  float step;
};

} // namespace test
