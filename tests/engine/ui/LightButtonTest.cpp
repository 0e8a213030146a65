// The light button: its light copies the image, size, mirroring, frame and 0.7 of
// the alpha just above the button while hovered or pressed, follows the button,
// and never shows with DisableLight.
#include "engine/ui/LightButton.h"

#include <gtest/gtest.h>

#include "engine/platform/Logic.h"
#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cLightButton;
using Engine::cVector2;

class LightButton : public testing::Test {
protected:
  void SetUp() override {
    rig.moveTo(5, 5);
    rig.frame();
    normal = frames.addImage("ui/normal.png", 100, 50);
    hover = frames.addImage("ui/hover.png", 100, 50);
  }

  bool drawn(const Engine::cView* view) { return Engine::getDrawSet().count(const_cast<Engine::cView*>(view)) != 0; }

  test::UiInputRig rig;
  test::FakeFrameSource frames;
  Engine::TextureFramePtr normal, hover;
};

TEST_F(LightButton, HoverAndPressShowTheLightOverTheButton) {
  cLightButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" deep=\"3\" alpha=\"0.5\" InverceX=\"1\" "
                         "Picture=\"ui/normal.png\" texture_hover=\"ui/hover.png\"/>"));
  const Engine::cPicture& light = b.getLight();
  EXPECT_FALSE(light.isVisible());
  EXPECT_EQ(light.getRenderType(), cLightButton::LIGHT_RENDER_TYPE);
  EXPECT_EQ(light.getRenderType(), 0x101u);
  EXPECT_FLOAT_EQ(light.getDeep(), 3.001f);

  rig.moveTo(400, 300);
  rig.frame();
  EXPECT_TRUE(light.isVisible());
  EXPECT_TRUE(drawn(&light));
  EXPECT_EQ(light.getFrame(0), hover);
  EXPECT_EQ(light.getSize(), b.getSize());
  EXPECT_EQ(light.getPosition(), b.getPosition());
  EXPECT_TRUE(light.isInverceX());
  EXPECT_FLOAT_EQ(light.getAlpha(), 0.35f);

  rig.press();
  rig.frame();
  EXPECT_TRUE(light.isVisible());

  // A change of the button reaches the shown light at the button's next rebuild.
  b.setAlpha(1.0f);
  b.getSprite();
  EXPECT_FLOAT_EQ(light.getAlpha(), 0.7f);

  rig.moveTo(700, 300);
  rig.release();
  rig.frame();
  EXPECT_FALSE(light.isVisible());
  EXPECT_FALSE(drawn(&light));
  b.setPosition(cVector2(100, 100));
  EXPECT_EQ(light.getPosition(), cVector2(100, 100));
}

TEST_F(LightButton, DisableLightNeverShowsIt) {
  cLightButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" DisableLight=\"1\" "
                         "Picture=\"ui/normal.png\"/>"));
  EXPECT_TRUE(b.isLightDisabled());
  for (int state : {2, 3, 1, 0}) {
    SCOPED_TRACE(state);
    b.setState(state);
    EXPECT_FALSE(b.getLight().isVisible());
  }
}

} // namespace
