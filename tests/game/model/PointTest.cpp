// Cell points: sums, comparison and the conversion to screen vectors.
#include "game/model/Point.h"

#include <gtest/gtest.h>

TEST(Point, AddsComparesAndConvertsToVector) {
  const cPoint sum = cPoint(2, 3) + cPoint(-1, 4);
  EXPECT_EQ(cPoint(1, 7), sum);
  EXPECT_NE(cPoint(1, 7), cPoint(7, 1));
  EXPECT_EQ(Engine::cVector2(-1.0f, 4.0f), static_cast<Engine::cVector2>(cPoint(-1, 4)));
  EXPECT_EQ(cPoint(0, 0), cPoint());
}
