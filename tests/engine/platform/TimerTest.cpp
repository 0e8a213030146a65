// The frame timer on a scripted clock: stepping, the clamp to 1 / MinFps, pacing
// by sleeping up to MaxFps, the render flag and its credit, the rate sample,
// reset, the time scale, the wrap of the 32-bit counter and long running times.
#include "engine/platform/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "host/FakeClock.h"
#include "host/Utf.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

using Engine::cTimer;

// A counter that moves only by a fixed amount per reading: sleeps are recorded
// but take no clock time, as with a coarse counter or a wait that returns early.
class SteppingClock final : public host::Clock {
public:
  explicit SteppingClock(uint32_t stepMs) : step(stepMs) {}
  uint32_t clockMs() override { return now += step; }
  void sleepMs(uint32_t ms) override { sleeps.push_back(ms); }
  void yield() override {}

  uint32_t now = 1000;
  uint32_t step;
  std::vector<uint32_t> sleeps;
};

class Timer : public testing::Test {
protected:
  host::FakeClock clock{5000};
  cTimer timer{clock};

  // One frame whose work (between two ticks) took workMs, then its tick.
  void frame(uint32_t workMs) {
    clock.advance(workMs);
    timer.tick();
  }
};

TEST_F(Timer, StartsWithZeroStepAndTheRenderFlagRaised) {
  EXPECT_EQ(timer.getDelta(), 0.0f);
  EXPECT_EQ(timer.getScaledDelta(), 0.0f);
  EXPECT_EQ(timer.getTime(), 0.0f);
  EXPECT_EQ(timer.getFps(), 0.0f);
  EXPECT_EQ(timer.getTimeScale(), 1.0f);
  EXPECT_TRUE(timer.takeRenderFlag());
  EXPECT_FALSE(timer.takeRenderFlag());
}

TEST_F(Timer, PadsAShortFrameBySleepingUpToMaxFps) {
  // Without a constants store MaxFps is 200: a frame lasts at least 5 ms.
  struct Case {
    const char* name;
    uint32_t workMs;
    std::vector<uint32_t> sleeps;
    int yields;
    float dt;
  } cases[] = {
      {"no work", 0, {5}, 0, 0.005f},
      {"1 ms of work is padded by 4 ms", 1, {4}, 0, 0.005f},
      {"4 ms of work is padded by 1 ms", 4, {1}, 0, 0.005f},
      {"a full frame yields instead", 5, {}, 1, 0.005f},
      {"a longer frame is not padded", 37, {}, 1, 0.037f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.clearRecord();
    frame(c.workMs);
    EXPECT_EQ(clock.sleeps(), c.sleeps);
    EXPECT_EQ(clock.yields(), c.yields);
    EXPECT_FLOAT_EQ(timer.getDelta(), c.dt);
    EXPECT_FLOAT_EQ(timer.getScaledDelta(), c.dt);
  }
}

TEST_F(Timer, ClampsALongFrameToATenthOfASecondAndRendersIt) {
  // The default MinFps of 15 is capped at 10 when the timer is created.
  EXPECT_FLOAT_EQ(timer.getMinFps(), 10.0f);
  timer.takeRenderFlag();
  frame(500);
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.1f);
  EXPECT_TRUE(timer.takeRenderFlag());
  // The clock still counts the whole frame.
  EXPECT_FLOAT_EQ(timer.getTime(), 0.5f);
}

TEST_F(Timer, SetMinFpsMovesTheClampBeyondTheCreationCap) {
  timer.setMinFps(20.0f);
  EXPECT_FLOAT_EQ(timer.getMinFps(), 20.0f);
  // 60 ms: clamped, and rendered although no rate sample has given render credit.
  timer.takeRenderFlag();
  frame(60);
  EXPECT_EQ(timer.getFps(), 0.0f);
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.05f);
  EXPECT_TRUE(timer.takeRenderFlag());

  // Rates that would make no bound or a negative step are ignored.
  for (float bad : {0.0f, -4.0f, INFINITY, NAN}) {
    timer.setMinFps(bad);
    EXPECT_FLOAT_EQ(timer.getMinFps(), 20.0f);
  }
  frame(500);
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.05f);
}

TEST_F(Timer, ResetZeroesTheStepOfItselfAndOfTheNextTick) {
  frame(10);
  timer.setTimeScale(2.0f);
  frame(10);
  ASSERT_FLOAT_EQ(timer.getScaledDelta(), 0.02f);

  const float before = timer.getTime();
  timer.reset();
  EXPECT_EQ(timer.getDelta(), 0.0f);
  EXPECT_EQ(timer.getScaledDelta(), 0.0f);
  frame(10);
  EXPECT_EQ(timer.getDelta(), 0.0f);
  EXPECT_EQ(timer.getScaledDelta(), 0.0f);
  // The clock went on through both: reset ticked a 5 ms frame, then 10 ms.
  EXPECT_FLOAT_EQ(timer.getTime() - before, 0.015f);

  frame(10);
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.01f);
  EXPECT_FLOAT_EQ(timer.getScaledDelta(), 0.02f);
}

TEST_F(Timer, TimeScaleAppliesFromTheNextTickAndLeavesTheStep) {
  frame(8);
  timer.setTimeScale(0.0f);
  EXPECT_FLOAT_EQ(timer.getScaledDelta(), 0.008f);
  frame(8);
  EXPECT_EQ(timer.getScaledDelta(), 0.0f);
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.008f);

  timer.setTimeScale(0.5f);
  EXPECT_FLOAT_EQ(timer.getTimeScale(), 0.5f);
  frame(500); // scaled after the clamp
  EXPECT_FLOAT_EQ(timer.getScaledDelta(), 0.05f);
}

TEST_F(Timer, SamplesTheRateOnceMoreThanATenthOfASecondHasPassed) {
  // 10 ms frames: 100 ms is not yet more than a tenth; the 11th tick samples.
  for (int i = 0; i < 10; ++i) frame(10);
  EXPECT_EQ(timer.getFps(), 0.0f);
  frame(10);
  EXPECT_FLOAT_EQ(timer.getFps(), 100.0f);

  // 20 ms frames: the window closes at the first tick past 100 ms, the 6th
  // (120 ms), which reads 6 ticks in 0.12 s.
  for (int i = 0; i < 5; ++i) frame(20);
  EXPECT_FLOAT_EQ(timer.getFps(), 100.0f);
  frame(20);
  EXPECT_FLOAT_EQ(timer.getFps(), 50.0f);
}

TEST(TimerConstants, ReadsTheRateBoundsOfGroupTimeAndCapsThem) {
  struct Case {
    const char* name;
    const char* timeElement; // written into sys/constants.xml
    float minFps;
    uint32_t padOf1msFrame; // 1000 / MaxFps - 1, truncated
  } cases[] = {
      {"no group Time: 15 capped at 10, and 200", "", 10.0f, 4},
      {"MinFps 15 is capped at 10", "<Time MinFps='15'/>", 10.0f, 4},
      {"MinFps below the cap stays", "<Time MinFps='4'/>", 4.0f, 4},
      {"MaxFps 60", "<Time MaxFps='60'/>", 10.0f, 15},
      {"MaxFps 500 is capped at 200", "<Time MaxFps='500' MinFps='8'/>", 8.0f, 4},
      {"zero keeps the defaults", "<Time MinFps='0' MaxFps='0'/>", 10.0f, 4},
      {"negative keeps the defaults", "<Time MinFps='-5' MaxFps='-60'/>", 10.0f, 4},
      {"text that is no number keeps the defaults", "<Time MinFps='fast' MaxFps=''/>", 10.0f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedDataHome home;
    test::TempDir dir;
    dir.write("Data/sys/constants.xml", std::string("<constants><game app_directory='") +
                                            test::kTestAppDirectory + "'/>" + c.timeElement +
                                            "</constants>");
    Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");
    Engine::cConstants constants("sys/constants.xml");

    host::FakeClock clock(0);
    cTimer timer(clock);
    EXPECT_FLOAT_EQ(timer.getMinFps(), c.minFps);
    clock.advance(1);
    timer.tick();
    EXPECT_EQ(clock.sleeps(), std::vector<uint32_t>{c.padOf1msFrame});
    clock.advance(2000);
    timer.tick();
    EXPECT_FLOAT_EQ(timer.getDelta(), 1.0f / c.minFps);
  }
}

TEST(TimerRenderCredit, RaisesTheFlagAtTheRenderRateAndDropsABacklog) {
  // Ticks of 2 ms (1 ms of work, a sleep that takes no time, 1 ms) measure 500
  // fps against a render rate of 200: two renders in five ticks.
  SteppingClock clock(1);
  cTimer timer(clock);
  timer.takeRenderFlag();
  const auto rendersIn = [&](int ticks) {
    int renders = 0;
    for (int i = 0; i < ticks; ++i) {
      timer.tick();
      renders += timer.takeRenderFlag() ? 1 : 0;
    }
    return renders;
  };
  rendersIn(110); // two samples, the first one includes the creation
  ASSERT_FLOAT_EQ(timer.getFps(), 500.0f);
  EXPECT_NEAR(rendersIn(50), 20, 1);

  // Slow ticks of 50 ms (20 fps) earn ten renders a tick; one is used and the
  // rest dropped, so fast ticks afterwards go back to two in five at once
  // instead of working off a backlog.
  clock.step = 25;
  rendersIn(20);
  ASSERT_FLOAT_EQ(timer.getFps(), 20.0f);
  EXPECT_EQ(rendersIn(10), 10);
  clock.step = 1;
  rendersIn(120); // two samples to forget the slow ticks
  ASSERT_FLOAT_EQ(timer.getFps(), 500.0f);
  EXPECT_NEAR(rendersIn(50), 20, 1);
}

TEST(TimerRenderCredit, SetRenderFlagReturnsThePreviousValue) {
  host::FakeClock clock;
  cTimer timer(clock);
  EXPECT_TRUE(timer.setRenderFlag(false));
  EXPECT_FALSE(timer.setRenderFlag(true));
  EXPECT_TRUE(timer.takeRenderFlag());
  EXPECT_FALSE(timer.setRenderFlag(false));
}

TEST(TimerClock, EqualReadingsGiveAMicrosecondStep) {
  SteppingClock clock(0); // the counter does not move, not even while sleeping
  cTimer timer(clock);
  timer.tick();
  EXPECT_EQ(clock.sleeps, std::vector<uint32_t>{5});
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.000001f);
  EXPECT_FLOAT_EQ(timer.getScaledDelta(), 0.000001f);
  EXPECT_EQ(timer.getTime(), 0.0f);
}

TEST(TimerClock, AReadingBelowTheLastCountsAsOneMillisecond) {
  struct Case {
    const char* name;
    uint32_t start;
    uint32_t afterWork; // the reading that starts the tick
  } cases[] = {
      {"the 32-bit counter wraps", 0xFFFFFFFEu, 3u},
      {"the counter steps back", 1000u, 990u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::FakeClock clock(c.start);
    cTimer timer(clock);
    clock.set(c.afterWork);
    timer.tick();
    // 1 ms of work counted, so 4 ms of pad; no jump of days in the clock.
    EXPECT_EQ(clock.sleeps(), std::vector<uint32_t>{4});
    EXPECT_FLOAT_EQ(timer.getDelta(), 0.005f);
    EXPECT_FLOAT_EQ(timer.getTime(), 0.005f);
  }
}

TEST(TimerClock, KeepsMillisecondStepsAfterDaysOfRunning) {
  host::FakeClock clock(0);
  cTimer timer(clock);
  // Three days pass in one gap, which the clamp bounds; float seconds would no
  // longer grow by a millisecond at that size.
  const uint32_t threeDaysMs = 3u * 24u * 3600u * 1000u;
  clock.advance(threeDaysMs);
  timer.tick();
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.1f);
  for (uint32_t workMs : {1u, 3u, 7u, 12u}) {
    SCOPED_TRACE(workMs);
    clock.advance(workMs);
    timer.tick();
    EXPECT_NEAR(timer.getDelta(), std::max(workMs, 5u) * 0.001, 1e-7);
  }
  EXPECT_NEAR(timer.getTime(), threeDaysMs * 0.001, 0.1);
}

} // namespace
