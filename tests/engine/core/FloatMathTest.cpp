// The float sine: the double routine rounded once, which can differ from sinf.
#include "engine/core/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FloatMath, SineIsTheDoubleSineRoundedToFloat) {
  const float angles[] = {0.0f, 0.5f, 1.5707964f, 3.1415927f, -2.25f, 100.0f, 1.0e6f};
  for (float x : angles) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Engine::sin(x), static_cast<float>(std::sin(static_cast<double>(x))));
  }
  // Near pi the float argument's distance from pi decides the sign and size.
  EXPECT_GT(Engine::sin(3.1415927f), -1.0e-6f);
  EXPECT_LT(Engine::sin(3.1415927f), 0.0f);
  EXPECT_TRUE(std::isnan(Engine::sin(NAN)));
}

} // namespace
