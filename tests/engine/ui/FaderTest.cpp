// The alpha fader: starting state by initial value, timed and instant fades,
// the completion callback on the frame after the target, hiding at 0, and
// fades replaced before they end.
#include "engine/ui/Fader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/FakeClock.h"
#include "support/StepTimer.h"

namespace {

using Engine::cFader;
using test::StepTimer;

// Runs faders on a fixed time step, so that the alpha after each frame is known in advance. One
// update() is worth 0.25 s: a fade given with fadeTo() moves the value on later updates, reports
// through its callback, and only then lets the fader hide. The tests count callbacks in local
// variables and compare alpha, visibility and enabled state between updates. Teardown empties the
// shared delete queue, so nothing waiting there carries over into the next test.
class Fader : public ::testing::Test {
protected:
  void TearDown() override { Engine::cView::processDeferredDeletes(); }
  host::FakeClock clock{1000};
  StepTimer timer{clock, 0.25f};
};

TEST_F(Fader, InitialValueDecidesVisibilityAndAlpha) {
  struct Case {
    const char* name;
    float value;
    float alpha;
    bool shown;
  };
  const Case cases[] = {
      {"half", 0.5f, 0.5f, true},
      {"above 1 is capped", 3.0f, 1.0f, true},
      {"zero", 0.0f, 0.0f, false},
      {"negative becomes 0", -1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cFader fader(c.value);
    EXPECT_EQ(fader.getParent(), nullptr);
    EXPECT_FLOAT_EQ(fader.getAlpha(), c.alpha);
    EXPECT_FLOAT_EQ(fader.getValue(), c.alpha);
    EXPECT_EQ(fader.isVisible(), c.shown);
    EXPECT_EQ(fader.isEnabled(), c.shown);
    EXPECT_TRUE(fader.isDone());
  }
}

TEST_F(Fader, TimedFadeReachesTargetThenCompletesOnTheNextFrame) {
  struct Case {
    const char* name;
    float from, to, duration;
    std::vector<float> alphas;  // after each update
    bool shownAtEnd;
  };
  // The duration is the time for a whole sweep from 0 to 1, not for the distance asked for. From 0
  // to 0.6 in 0.5 s the step is 0.25 / 0.5 = 0.5, so the frames give 0.5 and then 0.6, cut from
  // 1.0. The last entry in each list repeats the target, because the callback needs a frame of its
  // own.
  const Case cases[] = {
      {"in over one second", 0.0f, 1.0f, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, true},
      {"out over half a second", 1.0f, 0.0f, 0.5f, {0.5f, 0.0f, 0.0f}, false},
      {"overshoot is clamped to the target", 0.0f, 0.6f, 0.5f, {0.5f, 0.6f, 0.6f}, true},
      {"target above 1 is clamped", 0.5f, 7.0f, 1.0f, {0.75f, 1.0f, 1.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cFader fader(c.from);
    int calls = 0;
    fader.fadeTo({c.to, c.duration, [&] {
                    ++calls;
                    EXPECT_TRUE(fader.isVisible()) << "hidden only after the callback";
                  }});
    EXPECT_TRUE(fader.isVisible());
    EXPECT_TRUE(fader.isEnabled());
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      // Checked before each update, so the callback can only have come from the last one in the
      // list.
      EXPECT_EQ(calls, 0);
      fader.update();
      EXPECT_FLOAT_EQ(fader.getAlpha(), c.alphas[i]);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fader.isDone());
    EXPECT_EQ(fader.isVisible(), c.shownAtEnd);
    EXPECT_EQ(fader.isEnabled(), c.shownAtEnd);
    fader.update();
    EXPECT_EQ(calls, 1) << "the callback runs once";
  }
}

TEST_F(Fader, ZeroDurationJumpsOnTheNextFrame) {
  cFader fader(1.0f);
  int calls = 0;
  fader.fadeTo({0.0f, 0.0f, [&] { ++calls; }});
  EXPECT_FLOAT_EQ(fader.getRate(), 0.0f);
  EXPECT_FLOAT_EQ(fader.getAlpha(), 1.0f) << "nothing changes before the frame";
  // With no duration, the jump, the callback and the hiding all fall in this one update, unlike a
  // timed fade.
  fader.update();
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(fader.getAlpha(), 0.0f);
  EXPECT_FALSE(fader.getVisibleFlag());
  EXPECT_FALSE(fader.getEnabledFlag());
}

TEST_F(Fader, SecondFadeReplacesTheFirst) {
  cFader fader(0.0f);
  int first = 0, second = 0;
  fader.fadeTo({1.0f, 1.0f, [&] { ++first; }});
  fader.update();
  fader.fadeTo({0.0f, 0.25f, [&] { ++second; }});
  EXPECT_LT(fader.getRate(), 0.0f) << "the rate points from the value to the new target";
  // The first fade got to 0.25. The new one steps by 0.25 / 0.25 = 1, so it is at 0 after one
  // update and calls back on the second; the other two show that nothing more happens.
  for (int i = 0; i < 4; ++i) fader.update();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(fader.isVisible());
}

TEST_F(Fader, CallbackMayStartTheNextFade) {
  cFader fader(0.0f);
  int backCalls = 0;
  fader.fadeTo({1.0f, 0.0f, [&] { fader.fadeTo({0.0f, 0.25f, [&] { ++backCalls; }}); }});
  fader.update();  // reaches 1 and starts the way back
  EXPECT_FALSE(fader.isDone());
  EXPECT_TRUE(fader.isVisible());
  for (int i = 0; i < 3; ++i) fader.update();
  EXPECT_EQ(backCalls, 1) << "the callback set inside the first one is kept";
  EXPECT_FALSE(fader.isVisible());
}

} // namespace
