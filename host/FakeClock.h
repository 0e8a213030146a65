#pragma once
// A scripted clock for tests: time moves only when the test advances it or when
// the code under test sleeps, and every sleep and yield is recorded.

#include "host/Clock.h"

#include <vector>

namespace host {

class FakeClock final : public Clock {
public:
  explicit FakeClock(uint32_t startMs = 0) : now_(startMs) {}

  // Each reading first adds the step (0 by default), for code that reads in a loop.
  uint32_t clockMs() override;
  // Records ms and moves the clock forward by ms.
  void sleepMs(uint32_t ms) override;
  void yield() override { ++yields_; }

  void advance(uint32_t ms) { now_ += ms; }   // wraps like the real counter
  void set(uint32_t ms) { now_ = ms; }
  void setStepPerReading(uint32_t ms) { step_ = ms; }

  uint32_t now() const { return now_; }
  const std::vector<uint32_t>& sleeps() const { return sleeps_; }
  int yields() const { return yields_; }
  int readings() const { return readings_; }
  void clearRecord() { sleeps_.clear(); yields_ = 0; readings_ = 0; }

private:
  uint32_t now_;
  uint32_t step_ = 0;
  std::vector<uint32_t> sleeps_;
  int yields_ = 0;
  int readings_ = 0;
};

} // namespace host
