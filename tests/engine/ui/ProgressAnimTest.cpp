// The value-carrying picture: both values read from the layout, defaults kept
// for missing attributes, drawn as a plain picture.
#include "engine/ui/ProgressAnim.h"

#include <gtest/gtest.h>

#include "support/FakeFrameSource.h"

namespace {

// Loading only marks the control dirty and getSprite then delivers the quad. The position is the
// centre: 50 - 32 / 2 = 34 is the left edge and 60 + 8 / 2 = 64 the bottom.
TEST(ProgressAnim, LoadsBothValuesAndDrawsAsPicture) {
  struct Case {
    const char* name;
    const char* attributes;
    float maximum, current;
  };
  const Case cases[] = {
      {"both", "ProgressMaxValue=\"40\" ProgressCurrentValue=\"12.5\"", 40.0f, 12.5f},
      {"defaults", "", 100.0f, 0.0f},
      {"empty keeps the default", "ProgressMaxValue=\"\" ProgressCurrentValue=\"3\"", 100.0f, 3.0f},
  };
  test::FakeFrameSource frames;
  frames.addImage("bar.png", 32, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::cProgressAnim bar;
    bar.loadXML(test::layout(std::string("<P Picture=\"bar.png\" position=\"50,60\" size=\"32,8\" ") +
                             c.attributes + "/>"));
    EXPECT_FLOAT_EQ(bar.getMaxValue(), c.maximum);
    EXPECT_FLOAT_EQ(bar.getValue(), c.current);
    // Read before getSprite is called, so this is the state the load itself left behind.
    EXPECT_TRUE(bar.isDirty());
    const Engine::cSprite& s = *bar.getSprite();
    EXPECT_FLOAT_EQ(s.corner[0].x, 34.0f);
    EXPECT_FLOAT_EQ(s.corner[3].y, 64.0f);
    // If the values cut the picture, 12.5 of 40 would end the texture at 0.3125.
    EXPECT_FLOAT_EQ(s.uEnd, 1.0f) << "the whole picture, whatever the values";
  }
}

} // namespace
