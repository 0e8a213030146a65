// The level information popup on an 800 x 600 screen: placement on each side
// of the centre with its mirror flags and the arrow on the panel's side, the
// delay, the fade by the unscaled frame time, the lines and the layout errors.
#include "game/states/LevelInfoPopup.h"

#include <gtest/gtest.h>

#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "host/FakeClock.h"
#include "support/FakeGraphics.h"
#include "support/StepTimer.h"
#include "support/ThrownText.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// Scaled and unscaled frame times apart, so a fade on the wrong one shows.
class TwoClockTimer : public test::StepTimer {
public:
  TwoClockTimer(host::Clock& clock) : test::StepTimer(clock, 1.0f) {}
  float getDelta() const override { return unscaled; }
  float unscaled = 0.1f;
};

const char* const kPopupLayout =
    "<Popup ShowDelayTime=\"0.5\">"
    "<Arrow size=\"20 10\"/>"
    "<Panel size=\"200 100\" Offset=\"6 4\"/>"
    "<LevelNameText size=\"100 20\"/>"
    "<Lines><Line><Panel size=\"180 20\"/><Icon size=\"16 16\"/><TickPicture size=\"8 8\"/></Line>"
    "<Line><Icon size=\"16 16\"/></Line></Lines></Popup>";

class LevelInfoPopupTest : public testing::Test {
protected:
  void SetUp() override {
    popup.setLineCount(2);
    popup.loadXML(test::parseXml(kPopupLayout));
  }

  test::FakeGraphics graphics;
  host::FakeClock clock;
  TwoClockTimer timer{clock};
  cLevelInfoPopup popup;
};

} // namespace

TEST_F(LevelInfoPopupTest, LoadsHiddenAndTransparentWithItsLines) {
  EXPECT_FALSE(popup.getVisibleFlag());
  EXPECT_EQ(0.0f, popup.getAlpha());
  EXPECT_EQ(0.5f, popup.getShowDelay());
  ASSERT_EQ(2u, popup.getLines().size());
  for (const LevelInfoLine& line : popup.getLines()) {
    EXPECT_EQ(&popup.getPanel(), line.panel->getParent());
    EXPECT_EQ(&popup.getPanel(), line.icon->getParent());
    EXPECT_EQ(line.icon, line.tick->getParent());
    EXPECT_EQ(0.0f, line.tick->getAlpha());
  }
  EXPECT_EQ(cVector2(180, 20), popup.getLines()[0].panel->getSize());
  EXPECT_EQ(cVector2(8, 8), popup.getLines()[0].tick->getSize());
  EXPECT_EQ(cVector2(16, 16), popup.getLines()[1].icon->getSize());
}

TEST_F(LevelInfoPopupTest, SitsOnTheSideFacingTheCentre) {
  const struct {
    const char* name;
    cVector2 anchor, panel, arrow;
    bool mirrorX, mirrorY;
  } cases[] = {
      {"upper left", {100, 100}, {206, 154}, {110, 105}, false, false},
      {"lower right", {700, 500}, {594, 446}, {690, 495}, true, true},
      {"upper right", {700, 100}, {594, 154}, {690, 105}, true, false},
      {"the exact centre", {400, 300}, {506, 354}, {410, 305}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    popup.setAnchor(c.anchor);
    EXPECT_EQ(c.panel, popup.getPanel().getPosition());
    EXPECT_EQ(c.arrow, popup.getArrow().getPosition());
    for (const Engine::cPicture* part : {&popup.getPanel(), &popup.getArrow()}) {
      EXPECT_EQ(c.mirrorX, part->isInverceX());
      EXPECT_EQ(c.mirrorY, part->isInverceY());
    }
  }
}

TEST_F(LevelInfoPopupTest, WaitsItsDelayThenFadesByUnscaledTime) {
  popup.show();
  popup.setDelayLeft(0.15f);
  popup.setFadeSpeed(1.0f);
  popup.update();  // 0.05 left
  popup.update();  // -0.05 left: still this frame's
  EXPECT_EQ(0.0f, popup.getAlpha());
  popup.update();
  EXPECT_FLOAT_EQ(0.33f, popup.getAlpha());
  EXPECT_FLOAT_EQ(0.33f, popup.getLines()[1].name->getAlpha());
  EXPECT_FLOAT_EQ(0.33f, popup.getLevelName().getAlpha());
  popup.update();
  popup.update();
  popup.update();
  EXPECT_EQ(1.0f, popup.getAlpha());
  EXPECT_EQ(0.0f, popup.getFadeSpeed());
  // Out at half speed: 0.165 a frame, gone after seven frames.
  popup.setFadeSpeed(-0.5f);
  for (int i = 0; i < 6; ++i) popup.update();
  EXPECT_TRUE(popup.getVisibleFlag());
  EXPECT_NEAR(0.01f, popup.getAlpha(), 1e-5f);
  popup.update();
  EXPECT_EQ(0.0f, popup.getAlpha());
  EXPECT_FALSE(popup.getVisibleFlag());
  EXPECT_EQ(0.0f, popup.getFadeSpeed());
}

TEST_F(LevelInfoPopupTest, CopyHasItsOwnParts) {
  popup.setAnchor(cVector2(700, 500));
  cLevelInfoPopup copy(popup);
  EXPECT_NE(&popup.getPanel(), &copy.getPanel());
  EXPECT_EQ(&copy, copy.getPanel().getParent());
  EXPECT_EQ(&copy.getPanel(), copy.getLevelName().getParent());
  EXPECT_EQ(popup.getPanel().getPosition(), copy.getPanel().getPosition());
  ASSERT_EQ(2u, copy.getLines().size());
  EXPECT_EQ(&copy.getPanel(), copy.getLines()[0].icon->getParent());
  cLevelInfoPopup assigned;
  assigned = popup;
  EXPECT_EQ(popup.getPanel().getPosition(), assigned.getPanel().getPosition());
  EXPECT_EQ(2u, assigned.getLines().size());
}

TEST_F(LevelInfoPopupTest, PanelAndLinesAreRequired) {
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
      {"<Popup><Lines/></Popup>", "The popup has no Panel."},
      {"<Popup><Panel/></Popup>", "The popup has no Lines."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    cLevelInfoPopup other;
    EXPECT_EQ(c.error, test::thrownText([&] { other.loadXML(test::parseXml(c.xml)); }));
  }
}
