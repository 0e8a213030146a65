// The real clock's units and sleep, and the scripted clock timer tests use.
#include "host/Clock.h"
#include "host/FakeClock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, SystemClockCountsMillisecondsAndSleepsAtLeastAsLong) {
  host::Clock& clock = host::systemClock();
  const uint32_t before = clock.clockMs();
  clock.sleepMs(15);
  const uint32_t slept = clock.clockMs() - before;   // unsigned: correct across a wrap
  EXPECT_GE(slept, 15u);
  EXPECT_LT(slept, 60000u);   // milliseconds, not micro- or nanoseconds
  clock.sleepMs(0);
  clock.yield();
}

TEST(Clock, FakeClockMovesOnlyWhenAdvancedOrSlept) {
  host::FakeClock clock(0xFFFFFFF0u);
  EXPECT_EQ(clock.clockMs(), 0xFFFFFFF0u);
  EXPECT_EQ(clock.clockMs(), 0xFFFFFFF0u);
  clock.sleepMs(4);
  clock.advance(0x20);   // past the 32-bit wrap, as the real counter does
  EXPECT_EQ(clock.clockMs(), 0x14u);
  clock.yield();
  EXPECT_EQ(clock.sleeps(), std::vector<uint32_t>{4});
  EXPECT_EQ(clock.yields(), 1);

  clock.setStepPerReading(3);
  EXPECT_EQ(clock.clockMs(), 0x17u);
  EXPECT_EQ(clock.clockMs(), 0x1Au);
  EXPECT_EQ(clock.readings(), 5);
}

} // namespace
