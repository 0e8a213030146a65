// Bobbing arrows over an 800 x 600 drawing space: facing decided at load from
// the anchor, the swing (one period taken off after a long frame), a new anchor
// keeping the facing, and a layout without a period.
#include "game/scene/ArrowHint.h"

#include <gtest/gtest.h>

#include "host/FakeClock.h"
#include "support/FakeGraphics.h"
#include "support/StepTimer.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

class ArrowHintTest : public testing::Test {
protected:
  Engine::XmlNodePtr layout(const char* period = "1") {
    return test::parseXml(std::string("<A PointerLeftUp=\"-10 -4\" PointerRightDown=\"10 4\" PointerPeriod=\"") +
                          period + "\"/>");
  }

  test::FakeGraphics graphics;
  host::FakeClock clock;
  test::StepTimer timer{clock, 0.25f};
};

} // namespace

TEST_F(ArrowHintTest, FacesTheMiddleOfTheScreen) {
  struct Case {
    const char* name;
    cVector2 anchor;
    bool mirrorX, mirrorY;
    cVector2 leftUp;
  };
  const Case cases[] = {
      {"the exact middle", {400, 300}, true, true, {10, 4}},
      {"one point right and below", {401, 301}, false, false, {-10, -4}},
      {"upper right", {700, 100}, false, true, {-10, 4}},
      {"lower left", {100, 500}, true, false, {10, -4}},
      {"the obstacle arrow at (0, 0)", {0, 0}, true, true, {10, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cArrowHint arrow(c.anchor, nullptr);
    arrow.loadXML(layout());
    EXPECT_EQ(c.mirrorX, arrow.isInverceX());
    EXPECT_EQ(c.mirrorY, arrow.isInverceY());
    EXPECT_EQ(c.leftUp, arrow.getPointerLeftUp());
    EXPECT_EQ(cVector2(0, 0) - c.leftUp, arrow.getPointerRightDown());
    // A new anchor keeps the facing.
    arrow.setAnchor(cVector2(700, 500));
    EXPECT_EQ(c.mirrorX, arrow.isInverceX());
    EXPECT_EQ(c.leftUp, arrow.getPointerLeftUp());
  }
}

TEST_F(ArrowHintTest, SwingsAroundTheMiddleOfItsEnds) {
  cArrowHint arrow(cVector2(500, 400), nullptr);
  arrow.loadXML(layout());
  arrow.update();  // a quarter period: the full difference to one side
  EXPECT_FLOAT_EQ(520.0f, arrow.getPosition().x);
  EXPECT_FLOAT_EQ(408.0f, arrow.getPosition().y);
  timer.step = 0.5f;
  arrow.update();
  arrow.update();
  EXPECT_FLOAT_EQ(0.25f, arrow.getTime());  // 0.75 + 0.5 - 1
  timer.step = 2.5f;
  arrow.update();
  EXPECT_FLOAT_EQ(1.75f, arrow.getTime());  // one period off, not more
  arrow.setAnchor(cVector2(600, 400));
  EXPECT_FLOAT_EQ(0.0f, arrow.getTime());
}

TEST_F(ArrowHintTest, WithoutPeriodStandsAtTheMiddle) {
  for (const char* period : {"0", "-1", ""}) {
    SCOPED_TRACE(period);
    cArrowHint arrow(cVector2(500, 400), nullptr);
    arrow.loadXML(test::parseXml(std::string("<A PointerLeftUp=\"-10 -4\" PointerRightDown=\"30 4\" PointerPeriod=\"") +
                                 period + "\"/>"));
    arrow.update();
    EXPECT_EQ(cVector2(510, 400), arrow.getPosition());
  }
}
