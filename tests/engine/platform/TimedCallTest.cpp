// Timed calls over a frame timer on a scripted clock: firing once after their
// delay of game time, destruction after the walk, pause and time scale, and
// functions that schedule, cancel or throw during the walk.
#include "engine/platform/TimedCall.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/platform/Timer.h"
#include "host/FakeClock.h"

namespace {

using Engine::cTimedCall;

// What a function saw when it ran.
struct Probe {
  int calls = 0;
  size_t registeredWhenCalled = 0;
};

void count(void* argument) {
  auto* probe = static_cast<Probe*>(argument);
  ++probe->calls;
  probe->registeredWhenCalled = cTimedCall::registry().size();
}

class TimedCall : public testing::Test {
protected:
  host::FakeClock clock{0};
  Engine::cTimer timer{clock};

  // One unpaused frame of 5 ms (the timer pads to 200 fps).
  void frame() {
    timer.tick();
    cTimedCall::tickAll();
  }
  // A frame that is paused: the timer ticks, timed calls do not.
  void pausedFrame() { timer.tick(); }

  bool registered(cTimedCall* record) const { return cTimedCall::registry().count(record) != 0; }

  void TearDown() override {
    while (!cTimedCall::registry().empty()) delete *cTimedCall::registry().begin();
  }
};

TEST_F(TimedCall, FiresOnceWhenItsDelayOfGameTimeHasPassed) {
  struct Case {
    const char* name;
    float delay;
    float timeScale;
    int framesToFire; // 5 ms frames
  } cases[] = {
      {"delay 0 fires in the first frame", 0.0f, 1.0f, 1},
      {"12 ms at scale 1", 0.012f, 1.0f, 3},
      {"a delay met exactly", 0.01f, 1.0f, 2},
      {"12 ms at scale 0.5", 0.012f, 0.5f, 5},
      {"12 ms at scale 4", 0.012f, 4.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timer.setTimeScale(c.timeScale);
    Probe probe;
    cTimedCall* record = cTimedCall::schedule(c.delay, count, &probe);
    ASSERT_TRUE(registered(record));
    int frames = 0;
    while (probe.calls == 0 && frames < 100) {
      frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToFire);
    EXPECT_TRUE(cTimedCall::registry().empty());
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(probe.calls, 1);
  }
}

TEST_F(TimedCall, GameTimeStandsStillWhilePausedOrAtScaleZero) {
  Probe probe;
  cTimedCall::schedule(0.012f, count, &probe);
  frame();
  frame(); // 10 ms of game time
  // Half a second of paused frames and frames at scale 0 add nothing.
  for (int i = 0; i < 100; ++i) pausedFrame();
  timer.setTimeScale(0.0f);
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(probe.calls, 0);

  // The next running frame adds its 5 ms: 15 ms in all.
  timer.setTimeScale(1.0f);
  frame();
  EXPECT_EQ(probe.calls, 1);
}

TEST_F(TimedCall, AfterATimerResetDelayZeroStillFires) {
  Probe late;
  Probe now;
  cTimedCall::schedule(0.001f, count, &late);
  cTimedCall::schedule(0.0f, count, &now);
  timer.reset();
  cTimedCall::tickAll();
  EXPECT_EQ(now.calls, 1);
  EXPECT_EQ(late.calls, 0);
  EXPECT_EQ(cTimedCall::registry().size(), 1u);
}

TEST_F(TimedCall, ANullFunctionFiresSilentlyAndIsDestroyed) {
  cTimedCall::schedule(0.004f, nullptr, nullptr);
  frame();
  EXPECT_TRUE(cTimedCall::registry().empty());
}

TEST_F(TimedCall, TickOfOneRecordReportsWhenItFired) {
  Probe probe;
  cTimedCall* record = cTimedCall::schedule(0.008f, count, &probe);
  timer.tick();
  EXPECT_FALSE(record->tick());
  timer.tick();
  EXPECT_TRUE(record->tick());
  EXPECT_EQ(probe.calls, 1);
  // The caller destroys it; destruction leaves the registry.
  delete record;
  EXPECT_TRUE(cTimedCall::registry().empty());
}

TEST_F(TimedCall, FiredRecordsAreFreedOnlyAfterEveryRecordWasTicked) {
  Probe probes[3];
  for (Probe& probe : probes) cTimedCall::schedule(0.0f, count, &probe);
  Probe pending;
  cTimedCall::schedule(1.0f, count, &pending);
  frame();
  for (const Probe& probe : probes) {
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.registeredWhenCalled, 4u);
  }
  EXPECT_EQ(cTimedCall::registry().size(), 1u);
}

TEST_F(TimedCall, DeletingAScheduledCallCancelsIt) {
  Probe probe;
  cTimedCall* record = cTimedCall::schedule(0.0f, count, &probe);
  delete record;
  frame();
  EXPECT_EQ(probe.calls, 0);
}

// A function that deletes every other registered record, whether it has been
// ticked in this walk or not.
std::vector<cTimedCall*>* victims = nullptr;
void cancelVictims(void*) {
  for (cTimedCall* victim : *victims)
    if (cTimedCall::registry().count(victim) != 0) delete victim;
}

TEST_F(TimedCall, AFunctionMayCancelCallsDuringTheWalk) {
  // Fired and pending records on both sides of the cancelling one in address
  // order; ASan reports a record that is ticked or deleted after it was freed.
  std::vector<cTimedCall*> others;
  Probe probes[6];
  for (int i = 0; i < 6; ++i) others.push_back(cTimedCall::schedule(i % 2 ? 0.0f : 1.0f, count, &probes[i]));
  victims = &others;
  cTimedCall::schedule(0.0f, cancelVictims, nullptr);
  frame();
  victims = nullptr;
  EXPECT_TRUE(cTimedCall::registry().empty());
  for (int i = 0; i < 6; ++i) EXPECT_LE(probes[i].calls, i % 2 ? 1 : 0);
  frame();
}

Probe scheduledProbe;
void scheduleAnother(void*) { cTimedCall::schedule(0.0f, count, &scheduledProbe); }

TEST_F(TimedCall, ACallScheduledDuringTheWalkFiresInTheNextFrame) {
  scheduledProbe = Probe{};
  for (int i = 0; i < 8; ++i) cTimedCall::schedule(0.0f, scheduleAnother, nullptr);
  frame();
  EXPECT_EQ(scheduledProbe.calls, 0);
  EXPECT_EQ(cTimedCall::registry().size(), 8u);
  frame();
  EXPECT_EQ(scheduledProbe.calls, 8);
  EXPECT_TRUE(cTimedCall::registry().empty());
}

void fail(void*) { throw std::runtime_error("timed call failed"); }

TEST_F(TimedCall, AThrowingFunctionStillEndsTheCallsThatFired) {
  Probe probe;
  cTimedCall* pending = cTimedCall::schedule(1.0f, count, &probe);
  cTimedCall* failing = cTimedCall::schedule(0.0f, fail, nullptr);
  EXPECT_THROW(frame(), std::runtime_error);
  EXPECT_FALSE(registered(failing));
  EXPECT_TRUE(registered(pending));
}

} // namespace
