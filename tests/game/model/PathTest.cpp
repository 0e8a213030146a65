// Reversing walks: in place and as a new path; empty pointers stay empty.
#include "game/model/Path.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

TEST(Path, ReversesInPlaceOrIntoANewPath) {
  const std::vector<cPoint> walk = {cPoint(0, 0), cPoint(1, 1), cPoint(2, 1)};
  const std::vector<cPoint> back = {cPoint(2, 1), cPoint(1, 1), cPoint(0, 0)};
  const PathPtr path = boost::make_shared<std::vector<cPoint>>(walk);
  const PathPtr copy = reversedPath(path);
  EXPECT_EQ(back, *copy);
  EXPECT_EQ(walk, *path);
  reversePath(path);
  EXPECT_EQ(back, *path);
  reversePath(PathPtr());
  EXPECT_FALSE(reversedPath(PathPtr()));
}
