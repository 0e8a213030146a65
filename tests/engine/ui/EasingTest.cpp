// The easing equations against their closed forms: the ends of every curve,
// values inside each curve (every arc of Bounce), the exact ends the curves
// promise, overshoot, and numbers out of range.
#include "engine/ui/Easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace Engine::tween;

// Every row moves from b = 2 by k = 10 over d = 4 seconds. The expected values
// were worked out from the usual normalised forms of the curves
// (f(u) with u = t/d, value b + k·f(u)), not from the code under test.
constexpr float B = 2, K = 10, D = 4;

// The time t is in seconds of the 4-second move, so u = 0.25 is written as t = 1. The transition
// and ease constants select the curve in runEquation().
struct Row {
  const char* name;
  int transition;
  int ease;
  float t;
  float expected;
};

// For a worked row, Quad in at u=0.5 has f = 0.25, so the value is 2 + 10 * 0.25 = 4.5. The table
// can be checked against itself: ease-in at u and ease-out at 1 - u add up to 2B + K = 14, as
// 2.625 and 11.375 do for Quad. The rows of one in-out curve pair up in the same way around the
// midpoint 7. Keep that symmetry when adding rows.
const Row ROWS[] = {
    {"Linear in u=0.25", LINEAR, EASE_IN, 1, 4.5},
    {"Linear in u=0.5", LINEAR, EASE_IN, 2, 7},
    {"Linear in u=0.75", LINEAR, EASE_IN, 3, 9.5},
    {"Linear out u=0.25", LINEAR, EASE_OUT, 1, 4.5},
    {"Linear out u=0.5", LINEAR, EASE_OUT, 2, 7},
    {"Linear out u=0.75", LINEAR, EASE_OUT, 3, 9.5},
    {"Linear in out u=0.25", LINEAR, EASE_IN_OUT, 1, 4.5},
    {"Linear in out u=0.5", LINEAR, EASE_IN_OUT, 2, 7},
    {"Linear in out u=0.75", LINEAR, EASE_IN_OUT, 3, 9.5},
    {"Sine in u=0.25", SINE, EASE_IN, 1, 2.761205},
    {"Sine in u=0.5", SINE, EASE_IN, 2, 4.928932},
    {"Sine in u=0.75", SINE, EASE_IN, 3, 8.173166},
    {"Sine out u=0.25", SINE, EASE_OUT, 1, 5.826834},
    {"Sine out u=0.5", SINE, EASE_OUT, 2, 9.071068},
    {"Sine out u=0.75", SINE, EASE_OUT, 3, 11.2388},
    {"Sine in out u=0.25", SINE, EASE_IN_OUT, 1, 3.464466},
    {"Sine in out u=0.5", SINE, EASE_IN_OUT, 2, 7},
    {"Sine in out u=0.75", SINE, EASE_IN_OUT, 3, 10.53553},
    {"Quint in u=0.25", QUINT, EASE_IN, 1, 2.009766},
    {"Quint in u=0.5", QUINT, EASE_IN, 2, 2.3125},
    {"Quint in u=0.75", QUINT, EASE_IN, 3, 4.373047},
    {"Quint out u=0.25", QUINT, EASE_OUT, 1, 9.626953},
    {"Quint out u=0.5", QUINT, EASE_OUT, 2, 11.6875},
    {"Quint out u=0.75", QUINT, EASE_OUT, 3, 11.99023},
    {"Quint in out u=0.25", QUINT, EASE_IN_OUT, 1, 2.15625},
    {"Quint in out u=0.5", QUINT, EASE_IN_OUT, 2, 7},
    {"Quint in out u=0.75", QUINT, EASE_IN_OUT, 3, 11.84375},
    {"Quart in u=0.25", QUART, EASE_IN, 1, 2.039062},
    {"Quart in u=0.5", QUART, EASE_IN, 2, 2.625},
    {"Quart in u=0.75", QUART, EASE_IN, 3, 5.164062},
    {"Quart out u=0.25", QUART, EASE_OUT, 1, 8.835938},
    {"Quart out u=0.5", QUART, EASE_OUT, 2, 11.375},
    {"Quart out u=0.75", QUART, EASE_OUT, 3, 11.96094},
    {"Quart in out u=0.25", QUART, EASE_IN_OUT, 1, 2.3125},
    {"Quart in out u=0.5", QUART, EASE_IN_OUT, 2, 7},
    {"Quart in out u=0.75", QUART, EASE_IN_OUT, 3, 11.6875},
    {"Quad in u=0.25", QUAD, EASE_IN, 1, 2.625},
    {"Quad in u=0.5", QUAD, EASE_IN, 2, 4.5},
    {"Quad in u=0.75", QUAD, EASE_IN, 3, 7.625},
    {"Quad out u=0.25", QUAD, EASE_OUT, 1, 6.375},
    {"Quad out u=0.5", QUAD, EASE_OUT, 2, 9.5},
    {"Quad out u=0.75", QUAD, EASE_OUT, 3, 11.375},
    {"Quad in out u=0.25", QUAD, EASE_IN_OUT, 1, 3.25},
    {"Quad in out u=0.5", QUAD, EASE_IN_OUT, 2, 7},
    {"Quad in out u=0.75", QUAD, EASE_IN_OUT, 3, 10.75},
    {"Expo in u=0.25", EXPO, EASE_IN, 1, 2.055243},
    {"Expo in u=0.5", EXPO, EASE_IN, 2, 2.3125},
    {"Expo in u=0.75", EXPO, EASE_IN, 3, 3.767767},
    {"Expo in u=0.3", EXPO, EASE_IN, 1.2, 2.078125},
    {"Expo out u=0.25", EXPO, EASE_OUT, 1, 10.23223},
    {"Expo out u=0.5", EXPO, EASE_OUT, 2, 11.6875},
    {"Expo out u=0.75", EXPO, EASE_OUT, 3, 11.94476},
    {"Expo out u=0.3", EXPO, EASE_OUT, 1.2, 10.75},
    {"Expo in out u=0.25", EXPO, EASE_IN_OUT, 1, 2.15625},
    {"Expo in out u=0.5", EXPO, EASE_IN_OUT, 2, 7},
    {"Expo in out u=0.75", EXPO, EASE_IN_OUT, 3, 11.84375},
    {"Expo in out u=0.3", EXPO, EASE_IN_OUT, 1.2, 2.3125},
    {"Elastic in u=0.25", ELASTIC, EASE_IN, 1, 1.944757},
    {"Elastic in u=0.5", ELASTIC, EASE_IN, 2, 1.84375},
    {"Elastic in u=0.75", ELASTIC, EASE_IN, 3, 2.883883},
    {"Elastic in u=0.3", ELASTIC, EASE_IN, 1.2, 1.960938},
    {"Elastic out u=0.25", ELASTIC, EASE_OUT, 1, 11.11612},
    {"Elastic out u=0.5", ELASTIC, EASE_OUT, 2, 12.15625},
    {"Elastic out u=0.75", ELASTIC, EASE_OUT, 3, 12.05524},
    {"Elastic out u=0.3", ELASTIC, EASE_OUT, 1.2, 10.75},
    {"Elastic in out u=0.25", ELASTIC, EASE_IN_OUT, 1, 2.119694},
    {"Elastic in out u=0.5", ELASTIC, EASE_IN_OUT, 2, 7},
    {"Elastic in out u=0.75", ELASTIC, EASE_IN_OUT, 3, 11.88031},
    {"Elastic in out u=0.3", ELASTIC, EASE_IN_OUT, 1.2, 2.239389},
    {"Cubic in u=0.25", CUBIC, EASE_IN, 1, 2.15625},
    {"Cubic in u=0.5", CUBIC, EASE_IN, 2, 3.25},
    {"Cubic in u=0.75", CUBIC, EASE_IN, 3, 6.21875},
    {"Cubic out u=0.25", CUBIC, EASE_OUT, 1, 7.78125},
    {"Cubic out u=0.5", CUBIC, EASE_OUT, 2, 10.75},
    {"Cubic out u=0.75", CUBIC, EASE_OUT, 3, 11.84375},
    {"Cubic in out u=0.25", CUBIC, EASE_IN_OUT, 1, 2.625},
    {"Cubic in out u=0.5", CUBIC, EASE_IN_OUT, 2, 7},
    {"Cubic in out u=0.75", CUBIC, EASE_IN_OUT, 3, 11.375},
    {"Circ in u=0.25", CIRC, EASE_IN, 1, 2.317542},
    {"Circ in u=0.5", CIRC, EASE_IN, 2, 3.339746},
    {"Circ in u=0.75", CIRC, EASE_IN, 3, 5.385622},
    {"Circ out u=0.25", CIRC, EASE_OUT, 1, 8.614378},
    {"Circ out u=0.5", CIRC, EASE_OUT, 2, 10.66025},
    {"Circ out u=0.75", CIRC, EASE_OUT, 3, 11.68246},
    {"Circ in out u=0.25", CIRC, EASE_IN_OUT, 1, 2.669873},
    {"Circ in out u=0.5", CIRC, EASE_IN_OUT, 2, 7},
    {"Circ in out u=0.75", CIRC, EASE_IN_OUT, 3, 11.33013},
    {"Bounce in u=0.25", BOUNCE, EASE_IN, 1, 2.273438},
    {"Bounce in u=0.5", BOUNCE, EASE_IN, 2, 4.34375},
    {"Bounce in u=0.75", BOUNCE, EASE_IN, 3, 7.273438},
    {"Bounce in u=0.1", BOUNCE, EASE_IN, 0.4, 2.11875},
    {"Bounce in u=0.95", BOUNCE, EASE_IN, 3.8, 11.81094},
    {"Bounce out u=0.25", BOUNCE, EASE_OUT, 1, 6.726562},
    {"Bounce out u=0.5", BOUNCE, EASE_OUT, 2, 9.65625},
    {"Bounce out u=0.75", BOUNCE, EASE_OUT, 3, 11.72656},
    {"Bounce out u=0.1", BOUNCE, EASE_OUT, 0.4, 2.75625},
    {"Bounce out u=0.95", BOUNCE, EASE_OUT, 3.8, 11.84531},
    {"Bounce in out u=0.25", BOUNCE, EASE_IN_OUT, 1, 3.171875},
    {"Bounce in out u=0.5", BOUNCE, EASE_IN_OUT, 2, 7},
    {"Bounce in out u=0.75", BOUNCE, EASE_IN_OUT, 3, 10.82812},
    {"Bounce in out u=0.1", BOUNCE, EASE_IN_OUT, 0.4, 2.3},
    {"Bounce in out u=0.95", BOUNCE, EASE_IN_OUT, 3.8, 11.94062},
    {"Back in u=0.25", BACK, EASE_IN, 1, 1.358634},
    {"Back in u=0.5", BACK, EASE_IN, 2, 1.123025},
    {"Back in u=0.75", BACK, EASE_IN, 3, 3.825903},
    {"Back out u=0.25", BACK, EASE_OUT, 1, 10.1741},
    {"Back out u=0.5", BACK, EASE_OUT, 2, 12.87697},
    {"Back out u=0.75", BACK, EASE_OUT, 3, 12.64137},
    {"Back in out u=0.25", BACK, EASE_IN_OUT, 1, 1.003182},
    {"Back in out u=0.5", BACK, EASE_IN_OUT, 2, 7},
    {"Back in out u=0.75", BACK, EASE_IN_OUT, 3, 12.99682},
};

// Bounce out changes arcs at u = 1/2.75, 2/2.75 and 2.5/2.75, about 0.364, 0.727 and 0.909. The
// rows at 0.25, 0.5, 0.75 and 0.95 therefore fall into four different arcs, and without 0.95 the
// last would go untested. Elastic in-out and Back in-out are not half-size copies of their
// ease-in: Elastic uses a longer period there and Back a larger overshoot, so their rows cannot be
// derived from the ease-in rows.
TEST(Easing, CurvesMatchTheirClosedForms) {
  for (const Row& row : ROWS) {
    SCOPED_TRACE(row.name);
    // The table holds about seven significant digits, and a float near 12 has steps of about 1e-6.
    // The tolerance covers both but would still expose a wrong constant in a curve.
    EXPECT_NEAR(runEquation(row.transition, row.ease, row.t, B, K, D), row.expected, 2e-5);
  }
}

TEST(Easing, EveryCurveStartsAtTheStartAndEndsAtTheEnd) {
  // Running up to TRANSITION_COUNT brings a newly added curve into this test by itself. The loops
  // need the transitions numbered from 0 without gaps, and the ease kinds consecutive from EASE_IN
  // to EASE_IN_OUT.
  for (int transition = 0; transition < TRANSITION_COUNT; ++transition) {
    for (int ease = EASE_IN; ease <= EASE_IN_OUT; ++ease) {
      SCOPED_TRACE("transition " + std::to_string(transition) + " ease " + std::to_string(ease));
      // Only near equality is asked for here, because some curves compute their ends, for instance
      // through a sine or cosine, and may be off by a rounding step.
      EXPECT_NEAR(runEquation(transition, ease, 0, B, K, D), B, 1e-5);
      EXPECT_NEAR(runEquation(transition, ease, D, B, K, D), B + K, 1e-5);
      // A fall (negative change) ends where it should too.
      EXPECT_NEAR(runEquation(transition, ease, D, 5, -7, D), -2, 1e-5);
    }
  }
}

// The ends that the curves return without computing them, and Bounce's last
// arc, which touches the end exactly.
TEST(Easing, GuardedEndsAreExact) {
  struct Case {
    const char* name;
    int transition;
    int ease;
    float t;
    float expected;
  };
  // The usual Expo in at u=0 gives 2^-10, about 0.00098, so without its guard the move would start
  // near 2.0098 instead of 2. Expo in at d and Expo out at 0 are not listed: there the power is
  // 2^0 = 1, and the formula itself reaches the end.
  const Case cases[] = {
      {"Elastic in at 0", ELASTIC, EASE_IN, 0, B},
      {"Elastic in at d", ELASTIC, EASE_IN, D, B + K},
      {"Elastic out at 0", ELASTIC, EASE_OUT, 0, B},
      {"Elastic out at d", ELASTIC, EASE_OUT, D, B + K},
      {"Elastic in out at 0", ELASTIC, EASE_IN_OUT, 0, B},
      {"Elastic in out at d", ELASTIC, EASE_IN_OUT, D, B + K},
      {"Expo in at 0", EXPO, EASE_IN, 0, B},
      {"Expo out at d", EXPO, EASE_OUT, D, B + K},
      {"Expo in out at 0", EXPO, EASE_IN_OUT, 0, B},
      {"Expo in out at d", EXPO, EASE_IN_OUT, D, B + K},
      {"Bounce out at d", BOUNCE, EASE_OUT, D, B + K},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact comparison on purpose of the guard: a tolerance would also accept a computed value
    // that merely comes close.
    EXPECT_EQ(runEquation(c.transition, c.ease, c.t, B, K, D), c.expected);
  }
}

TEST(Easing, BackOvershootsBeforeSettling) {
  float highest = 0;
  // Moving from 0 by 1 over 1 second makes the result the bare curve f(u). The samples lie 0.01
  // apart and may miss the peak of about 1.10, so the limit is set a little lower.
  for (int i = 0; i <= 100; ++i) highest = std::max(highest, runEquation(BACK, EASE_OUT, i / 100.0f, 0, 1, 1));
  EXPECT_GT(highest, 1.09f);  // about a tenth beyond the end
  EXPECT_NEAR(runEquation(BACK, EASE_OUT, 1, 0, 1, 1), 1, 1e-6);

  // Starting from 0, the start value of the curve, means that only a real dip below the start can
  // change the result.
  float lowest = 0;
  for (int i = 0; i <= 100; ++i) lowest = std::min(lowest, runEquation(BACK, EASE_IN, i / 100.0f, 0, 1, 1));
  EXPECT_LT(lowest, -0.09f);  // and the same distance back before the start
}

// Bad numbers from a caller never index outside the table or divide by zero.
TEST(Easing, NumbersOutOfRangeGiveSafeValues) {
  // Only the selectors and the duration vary. The time stays at 1, so a row with a duration of
  // zero or less asks for a moment after the end.
  struct Case {
    const char* name;
    int transition;
    int ease;
    float d;
    float expected;
  };
  // The two kinds of bad input have different answers. An unknown transition or ease kind leaves
  // the value at the start, B = 2, while a duration of zero or less counts as finished and gives B
  // + K = 12. TRANSITION_COUNT and 3 are the first values past their ranges, where an off-by-one
  // in a bounds check would show.
  const Case cases[] = {
      {"transition below the table", -1, EASE_IN, D, B},
      {"transition past the table", TRANSITION_COUNT, EASE_IN, D, B},
      {"ease kind below 0", QUAD, -1, D, B},
      {"ease kind past in and out", QUAD, 3, D, B},
      {"zero duration is over", QUAD, EASE_OUT, 0, B + K},
      {"negative duration is over", ELASTIC, EASE_IN, -1, B + K},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact equality holds because these answers are returned without evaluating a curve. With d =
    // 0, the ratio t/d would be a division by zero.
    EXPECT_EQ(runEquation(c.transition, c.ease, 1, B, K, c.d), c.expected);
  }
}

} // namespace
