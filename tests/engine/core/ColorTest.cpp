// Colour packing: every channel in and out of range, NaN included, and the
// 0xAARRGGBB order shared by settings, profiles, vertices and the device.
#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Color, ChannelsPackToBytesWithNaNAsZero) {
  const struct Case {
    float value;
    uint32_t packed;
  } cases[] = {
      {0.0f, 0},
      {1.0f, 255},
      {0.5f, 128},
      {127.0f / 255.0f, 127},
      {1.0f / 510.0f, 1},  // half a step rounds up
      {-0.25f, 0},
      {7.0f, 255},
      {std::numeric_limits<float>::infinity(), 255},
      {-std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Engine::packChannel(c.value), c.packed);
  }
}

TEST(Color, PacksAlphaRedGreenBlue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Engine::packColor(Engine::cColor(1.0f, 0.5f, 0.0f, 0.2f)), 0x33FF8000u);
  EXPECT_EQ(Engine::packColor(Engine::cColor(nan, 1.0f, nan, nan)), 0x0000FF00u);
}

} // namespace
