// The host file calls' notion of a process's start: what decides that a file
// was written before this process began.
#include "host/File.h"

#include <gtest/gtest.h>

#include <time.h>

#include "support/ForkedCall.h"

namespace {

double realtimeNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

// A process started now tells a start no later than its real one and at most
// a clock tick (10 ms) before it: a file written a moment before it began is
// known as older, not only one written in an earlier second.
TEST(ProcessStartTime, IsTheStartToAClockTick) {
  for (int run = 0; run < 5; ++run) {
    const double before = realtimeNow();
    // Exit code 0: the start lies in the window; 1 before it; 2 after.
    const int code = test::exitCodeInChild([before] {
      const double started = host::processStartTime();
      if (started < before - 0.011) return 1;
      return started > realtimeNow() ? 2 : 0;
    });
    EXPECT_EQ(0, code) << "run " << run;
  }
}
