// cSplineSegment: where a segment starts and ends, and that neighbours join
// without a kink (the walks' angles are tested with the move item).
#include "game/behaviour/SplineSegment.h"

#include <gtest/gtest.h>

using Engine::cVector2;

TEST(SplineSegment, NeighbouringSegmentsJoinSmoothly) {
  const cVector2 p[] = {{0, 0}, {20, 0}, {40, 20}, {40, 60}, {10, 70}};
  cSplineSegment first;
  cSplineSegment second;
  first.setControlPoints(p[0], p[1], p[2], p[3]);
  second.setControlPoints(p[1], p[2], p[3], p[4]);
  const cVector2 start = (p[0] + p[1] * 4.0f + p[2]) / 6.0f;
  const cVector2 join = (p[1] + p[2] * 4.0f + p[3]) / 6.0f;
  EXPECT_NEAR(first.getPoint(0.0f).x, start.x, 1e-4f);
  EXPECT_NEAR(first.getPoint(0.0f).y, start.y, 1e-4f);
  EXPECT_NEAR(first.getPoint(1.0f).x, join.x, 1e-4f);
  EXPECT_NEAR(first.getPoint(1.0f).y, join.y, 1e-4f);
  EXPECT_NEAR(second.getPoint(0.0f).x, join.x, 1e-4f);
  EXPECT_NEAR(second.getPoint(0.0f).y, join.y, 1e-4f);
  // Equal slopes on both sides of the join.
  const float h = 1e-2f;
  const cVector2 before = (first.getPoint(1.0f) - first.getPoint(1.0f - h)) / h;
  const cVector2 after = (second.getPoint(h) - second.getPoint(0.0f)) / h;
  EXPECT_NEAR(before.x, after.x, 0.5f);
  EXPECT_NEAR(before.y, after.y, 0.5f);
  EXPECT_EQ(cSplineSegment().getPoint(0.5f), cVector2());
}
