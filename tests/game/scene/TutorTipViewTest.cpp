// The pointer tip's panel over an 800 x 600 drawing space: where it opens beside
// a point, the tip's own point (its unit's view, the upgrade button, a target),
// the swing restarting with each tip and standing while hidden, and a layout
// without a period.
#include "game/scene/TutorTipView.h"

#include <gtest/gtest.h>

#include "engine/ui/LightButton.h"
#include "engine/ui/MultiText.h"
#include "game/model/Game.h"
#include "game/model/TutorialTip.h"
#include "game/scene/UnitView.h"
#include "host/FakeClock.h"
#include "support/FakeGraphics.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"

namespace {

using Engine::cVector2;

// One unit type with an upgrade button. The button's offset of 20 -30 is not zero, so a tip placed
// at the button cannot pass for one placed at the unit's view.
test::GameDataFiles tipLevelFiles() {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/><L/><L/></Upgrades></Unit></Units>";
  files.extra.emplace_back("Units/Mill.xml",
                           "<D upgradeButtonOffset=\"20 -30\"><ViewStates><S Name=\"idle\" size=\"1 1\"/></ViewStates>"
                           "<UpStatesMatrix><R idle=\"idle\"/><R idle=\"idle\"/></UpStatesMatrix></D>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B Visible=\"1\" size=\"90 1\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P/><P/><P/></I>");
  return test::withLevelLayouts(files);
}

// The expected positions follow from these numbers: the centre of the 100 x 50 panel lies half its
// size plus the 5 5 offset away from the point, which is 55 across and 30 up or down. Tests
// replace the swing's ends or the period where they need other values.
Engine::XmlNodePtr layout(const char* ends = "PointerLeftUp=\"-10 -4\" PointerRightDown=\"10 4\"",
                          const char* period = "1") {
  return test::parseXml(std::string("<Tip size=\"100 50\" Offset=\"5 5\" ") + ends + " PointerPeriod=\"" + period +
                        "\"><Text WrapText=\"1\"/><Pointer size=\"8 8\"/></Tip>");
}

class TutorTipViewTest : public testing::Test {
protected:
  TutorTipViewTest() : level(tipLevelFiles()), game(level.start()) { view.loadXML(layout()); }

  // The order of these fields matters: game is bound to what level.start() returns and timer takes
  // clock, so level and clock have to be built first.
  test::LevelRig level;
  Game& game;
  test::FakeGraphics graphics;
  host::FakeClock clock;
  test::StepTimer timer{clock, 0.25f};
  cTutorTipView view;
};

} // namespace

TEST_F(TutorTipViewTest, OpensTowardTheMiddleOfTheScreen) {
  struct Case {
    const char* name;
    cVector2 point;
    cVector2 position;
    bool mirrorX, mirrorY;
    cVector2 swingStart;
  };
  // A point beyond the middle turns that axis round, while a point exactly on it does not. For
  // 600, 500 the centre is 600 - 55 = 545 and 500 - 30 = 470, and both signs of the swing's start
  // change.
  const Case cases[] = {
      {"the exact middle: right and below", {400, 300}, {455, 330}, false, false, {-10, -4}},
      {"lower right: up and left", {600, 500}, {545, 470}, true, true, {10, 4}},
      {"upper right", {600, 100}, {545, 130}, true, false, {10, -4}},
      {"lower left", {100, 500}, {155, 470}, false, true, {-10, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One view takes the cases in turn, so each placement must set both mirror flags afresh: the
    // second case leaves both on and the third needs the vertical one off.
    view.placeAt(c.point);
    EXPECT_EQ(c.position, view.getPosition());
    EXPECT_EQ(c.mirrorX, view.getPointer().isInverceX());
    EXPECT_EQ(c.mirrorY, view.getPointer().isInverceY());
    EXPECT_EQ(c.swingStart, view.getSwingStart());
    EXPECT_EQ(cVector2(0, 0) - c.swingStart, view.getSwingEnd());
  }
}

TEST_F(TutorTipViewTest, PlacesEachTipAtItsPoint) {
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(3, 2));
  const cUnitView& unitView = *mill->getView();
  ASSERT_NE(nullptr, unitView.getUpgradeButton());
  const cVector2 button = unitView.getUpgradeButton()->getPosition();
  ASSERT_FALSE(button == unitView.getPosition());
  struct Case {
    const char* name;
    int eventType;
    cVector2 target;
    cVector2 point;
  };
  const Case cases[] = {
      {"no target: the unit's view", 0, {0, 0}, unitView.getPosition()},
      {"a target", 3, {700, 80}, {700, 80}},
      {"event 4: the upgrade button whatever the target", 4, {700, 80}, button},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TutorialTip tip(mill);
    tip.eventType = c.eventType;
    tip.target = c.target;
    tip.text = L"Build here";
    // Hidden first, so the visibility checked below has to come from setTip.
    view.hide();
    view.setTip(tip);
    // A second view put directly at the expected point supplies the position, so this test depends
    // only on which point setTip chooses.
    cTutorTipView expected;
    expected.loadXML(layout());
    expected.placeAt(c.point);
    EXPECT_EQ(expected.getPosition(), view.getPosition());
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.getPointer().isVisible());
    EXPECT_EQ(L"Build here", view.getTextArea().getText());
  }
  // The unit's view is gone: the panel goes to the target.
  TutorialTip orphan(mill);
  orphan.target = cVector2(100, 100);
  // This comes last because the cases above read the mill's view. The target then gives 100 + 55
  // and 100 + 30.
  mill->setView(nullptr);
  view.setTip(orphan);
  EXPECT_EQ(cVector2(155, 130), view.getPosition());
}

TEST_F(TutorTipViewTest, PointerSwingsFromTheMiddleOfEachNewTip) {
  TutorialTip tip{UnitPtr()};
  tip.target = cVector2(400, 300);
  view.setTip(tip);
  view.update();  // a quarter period: the full difference to one side
  // The ends' middle is 0 0 and their difference 20 8, so the pointer stands at the panel's
  // centre, 455 330, plus 20 8.
  EXPECT_EQ(cVector2(475, 338), view.getPointer().getPosition());
  view.update();
  EXPECT_FLOAT_EQ(0.5f, view.getSwingTime());
  view.setTip(tip);
  EXPECT_FLOAT_EQ(0.0f, view.getSwingTime());
  // A hidden pointer's time stands.
  view.hide();
  view.update();
  EXPECT_FLOAT_EQ(0.0f, view.getSwingTime());
}

TEST_F(TutorTipViewTest, WithoutPeriodThePointerStandsAtTheMiddle) {
  for (const char* period : {"0", "-1", ""}) {
    SCOPED_TRACE(period);
    cTutorTipView stand;
    // These uneven ends have their middle at 10 0, so the expected 465 differs from the panel's
    // centre at 455. With the default ends the two would coincide.
    stand.loadXML(layout("PointerLeftUp=\"-10 -4\" PointerRightDown=\"30 4\"", period));
    TutorialTip tip{UnitPtr()};
    tip.target = cVector2(400, 300);
    stand.setTip(tip);
    stand.update();
    EXPECT_EQ(cVector2(465, 330), stand.getPointer().getPosition());
    EXPECT_FLOAT_EQ(0.0f, stand.getSwingTime());
  }
}
