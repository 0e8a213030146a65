// 5-5-5 colour widening: the field table's ends and middle, channel order, bit 15.
#include "engine/platform/Expand555.h"

#include <gtest/gtest.h>

namespace {

// Widening is not a plain shift by three: field 1 must give 0x10, not 0x08, and 31 must reach
// 0xFF. The last row puts a different value in each channel (30 to F8, 15 to 80, 2 to 18), so
// swapped channels fail.
TEST(Expand555, WidensEachFieldThroughTheTable) {
  const struct Case {
    const char* name;
    uint16_t in;
    uint32_t expected;
  } cases[] = {
      {"white", 0x7FFF, 0x00FFFFFF},
      {"field 1 everywhere", 0x0421, 0x00101010},
      {"black", 0x0000, 0x00000000},
      {"bit 15 ignored", 0x8000, 0x00000000},
      {"blue only, field 31", 0x001F, 0x000000FF},
      {"green only, field 31", 0x03E0, 0x0000FF00},
      {"red only, field 31", 0x7C00, 0x00FF0000},
      {"fields 2, 15, 30 (blue, green, red)", uint16_t(30 << 10 | 15 << 5 | 2), 0x00F88018},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Engine::expand555(c.in));
  }
}

} // namespace
