// The real clock: CLOCK_MONOTONIC in milliseconds, nanosleep and sched_yield.
#include "host/Clock.h"

#include <cerrno>
#include <ctime>      // clock_gettime, nanosleep
#include <sched.h>    // sched_yield

namespace host {
namespace {

class SystemClock final : public Clock {
public:
  uint32_t clockMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // NOTE: computed in 64 bits and then truncated, so the reading wraps like a
    // 32-bit millisecond counter instead of overflowing in between.
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
  }

  void sleepMs(uint32_t ms) override {
    if (ms == 0) return;
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal cuts nanosleep short; sleep on for what is left.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  void yield() override { sched_yield(); }
};

} // namespace

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

} // namespace host
