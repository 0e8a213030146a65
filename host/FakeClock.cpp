// The scripted test clock; see FakeClock.h.
#include "host/FakeClock.h"

namespace host {

uint32_t FakeClock::clockMs() {
  ++readings_;
  now_ += step_;
  return now_;
}

void FakeClock::sleepMs(uint32_t ms) {
  sleeps_.push_back(ms);
  now_ += ms;
}

} // namespace host
