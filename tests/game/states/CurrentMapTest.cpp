// The current map page: the profile integer, read with the plain getter.
#include "game/states/CurrentMap.h"

#include <gtest/gtest.h>

#include "engine/core/Profiles.h"

namespace {

TEST(CurrentMap, ReadsTheProfileIntegerAndAMissingOneAsZero) {
  Engine::cProfiles::clearProps();
  EXPECT_EQ(getCurrentMap(), 0);
  // The plain getter entered it.
  int value = -1;
  EXPECT_TRUE(Engine::cProfiles::tryGetProp(L"CurrentMap", value));
  EXPECT_EQ(value, 0);
  Engine::cProfiles::setProp(L"CurrentMap", 4);
  EXPECT_EQ(getCurrentMap(), 4);
  Engine::cProfiles::clearProps();
}

} // namespace
