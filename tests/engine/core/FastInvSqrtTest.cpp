// The approximate inverse square root: its fixed points and how far it strays.
#include "engine/core/FastInvSqrt.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(FastInvSqrt, OneIsExactAndSmallValuesComeOutJustBelow) {
  EXPECT_EQ(Engine::fastInvSqrt(1.0f), 1.0f);
  const float hundredth = Engine::fastInvSqrt(0.01f);
  EXPECT_LT(hundredth, 10.0f);
  EXPECT_GT(hundredth, 9.99f);
}

TEST(FastInvSqrt, ZeroGivesALargeFiniteNumber) {
  const float zero = Engine::fastInvSqrt(0.0f);
  EXPECT_TRUE(std::isfinite(zero));
  EXPECT_GT(zero, 1e18f);
  // So x * fastInvSqrt(x) is 0 at 0: the volume curve's silent end.
  EXPECT_EQ(0.0f * zero, 0.0f);
}

TEST(FastInvSqrt, StaysWithinATenThousandthBelowTheTrueValue) {
  for (float x = 1e-6f; x < 1e6f; x *= 1.0137f) {
    const double truth = 1.0 / std::sqrt(static_cast<double>(x));
    const double error = (truth - Engine::fastInvSqrt(x)) / truth;
    ASSERT_LT(error, 1e-4) << "x = " << x;
    ASSERT_GT(error, -1e-6) << "x = " << x;  // above only by a rounding step
  }
}

} // namespace
