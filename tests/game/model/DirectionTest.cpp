// Direction index of an angle among n pictures.
#include "game/model/Direction.h"

#include <string>

#include <gtest/gtest.h>

// Checks a table of angles in degrees: picture 0 lies at 90, the index grows as the angle falls,
// and whole turns drop out.
TEST(angleToDirection, PicksThePictureAroundTheCircle) {
  struct Case {
    float angle;
    int n;
    int index;
  };
  // Eight pictures cover 45 degrees each: 112.5 still gives 0, 112.6 gives 7.
  const Case cases[] = {
      {90.0f, 4, 0},  {0.0f, 4, 1},    {270.0f, 4, 2},  {-90.0f, 4, 2},  {180.0f, 4, 3},
      {135.0f, 4, 0}, {112.5f, 8, 0},  {112.4f, 8, 0},  {112.6f, 8, 7},  {-90.0f, 8, 4},
      {-360.0f, 4, 1}, {359.9f, 4, 1}, {720.0f, 4, 1},  {-450.0f, 4, 2}, {450.0f, 4, 0},
      {90.0f, 1, 0},  {45.0f, 0, 0},   {45.0f, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + " in " + std::to_string(c.n));
    EXPECT_EQ(c.index, angleToDirection(c.angle, c.n));
  }
}
