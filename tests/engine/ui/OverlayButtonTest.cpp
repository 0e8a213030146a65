// The overlay button: while hovered or pressed it writes its shape into the
// stencil and shows a tinted overlay drawn only there, just above it; the overlay
// colour comes from "OverlayColor" over a translucent default.
#include "engine/ui/OverlayButton.h"

#include <gtest/gtest.h>

#include "engine/platform/Logic.h"
#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cColor;
using Engine::cOverlayButton;
using Engine::cVector2;

class OverlayButton : public testing::Test {
protected:
  void SetUp() override {
    rig.moveTo(5, 5);
    rig.frame();
  }
  test::UiInputRig rig;
  test::FakeFrameSource frames;
};

void expectColor(const cColor& actual, const cColor& expected) {
  EXPECT_FLOAT_EQ(actual.r, expected.r);
  EXPECT_FLOAT_EQ(actual.g, expected.g);
  EXPECT_FLOAT_EQ(actual.b, expected.b);
  EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST_F(OverlayButton, HoverMarksTheStencilAndShowsTheOverlay) {
  cOverlayButton b;
  b.loadXML(test::layout("<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"80 40\" deep=\"2\" "
                         "RenderType=\"32\"/>"));
  const Engine::cPicture& overlay = b.getOverlay();
  EXPECT_FALSE(overlay.isVisible());
  EXPECT_EQ(overlay.getRenderType(), Engine::RT_STENCIL_TEST | Engine::RT_BLEND_DESTCOLOR_POINT);
  EXPECT_EQ(overlay.getSize(), cVector2(80, 40));
  EXPECT_EQ(overlay.getPosition(), cVector2(400, 300));
  EXPECT_FLOAT_EQ(overlay.getDeep(), 2.001f);

  rig.moveTo(400, 300);
  rig.frame();
  EXPECT_TRUE(overlay.isVisible());
  // The button's own bits stay; the stencil-write bit joins them.
  EXPECT_EQ(b.getRenderType(), Engine::RT_FILTER_LINEAR | Engine::RT_STENCIL_WRITE);
  const auto& drawSet = Engine::getDrawSet();
  std::vector<Engine::cView*> order(drawSet.begin(), drawSet.end());
  ASSERT_EQ(order.size(), 2u);
  // The stencil pass of the button is drawn before the overlay that tests it.
  EXPECT_EQ(order[0], &b);

  rig.press();
  rig.frame();
  EXPECT_TRUE(overlay.isVisible());
  EXPECT_EQ(b.getRenderType() & Engine::RT_STENCIL_WRITE, Engine::RT_STENCIL_WRITE);

  rig.moveTo(700, 300);
  rig.release();
  rig.frame();
  EXPECT_FALSE(overlay.isVisible());
  EXPECT_EQ(b.getRenderType(), Engine::RT_FILTER_LINEAR);

  // The overlay follows the button when the button is rebuilt.
  b.setPosition(cVector2(100, 120));
  b.getSprite();
  EXPECT_EQ(overlay.getPosition(), cVector2(100, 120));
}

TEST_F(OverlayButton, OverlayColourIsParsedOverTheDefault) {
  struct Case {
    const char* name;
    const char* attribute;
    cColor expected;
  };
  const cColor fallback = cOverlayButton::defaultOverlayColor();
  const Case cases[] = {
      {"default", "", fallback},
      {"six digits keep the default alpha", "OverlayColor=\"FF0000\"", cColor(1, 0, 0, 189.0f / 255.0f)},
      {"eight digits set the alpha", "OverlayColor=\"80FF0000\"", cColor(1, 0, 0, 128.0f / 255.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cOverlayButton b;
    b.loadXML(test::layout(std::string("<b ") + c.attribute + "/>"));
    expectColor(b.getOverlay().getColor(), c.expected);
  }
  expectColor(fallback, cColor(189.0f / 255.0f, 189.0f / 255.0f, 1.0f, 189.0f / 255.0f));
}

} // namespace
