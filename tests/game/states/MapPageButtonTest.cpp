// A page button of the level map on its own: the scale change's times from the
// current scale, a button already at its select scale, equal scales, and the
// frame each button state shows when selected, locked or neither.
#include "game/states/MapPageButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// The four frames have distinct numbers, so a chosen frame tells which one was used. Passing an
// empty string leaves the scale attributes out and the button on its defaults.
std::string layout(const char* scales) {
  return std::string("<B Visible=\"1\" Enable=\"1\" size=\"40 20\" ") + scales +
         " frame_normal=\"10\" frame_hover=\"11\" frame_pressed=\"12\" frame_disabled=\"13\"/>";
}

class MapPageButtonTest : public testing::Test {
protected:
  MapPageButtonTest() {
    // Each update() advances 0.1 s. Growing from 1 to 1.5 in 0.5 s is a rate of 1 a second, so one
    // update changes the scale by 0.1.
    ui.timer->step = 0.1f;
    button.loadXML(test::parseXml(layout("SelectScale=\"1.5\" UnselectScale=\"1\" ScaleTime=\"0.5\"")));
  }

  test::UiInputRig ui;
  cMapPageButton button{2, nullptr};
};

} // namespace

TEST_F(MapPageButtonTest, ScalesFromWhereItIs) {
  EXPECT_EQ(1.0f, button.getScale());
  EXPECT_EQ(cVector2(40, 20), button.getSize());
  button.select();
  EXPECT_FLOAT_EQ(0.5f, button.getTimeLeft());
  button.update();
  button.update();
  // Two updates are 0.2 s, giving 1 + 0.2 = 1.2 and a width of 40 * 1.2 = 48.
  EXPECT_FLOAT_EQ(1.2f, button.getScale());
  EXPECT_FLOAT_EQ(48.0f, button.getSize().x);
  // Back from 1.2: 0.2 of scale at 1 a second.
  button.unselect();
  EXPECT_FLOAT_EQ(0.2f, button.getTimeLeft());
  // 0.2 s needs two updates; the third is to spare, in case rounding leaves a sliver of time. The
  // six updates for the full 0.5 s below follow the same rule.
  for (int i = 0; i < 3; ++i) button.update();
  EXPECT_EQ(1.0f, button.getScale());
  EXPECT_EQ(cMapPageButton::AT_REST, button.getScaleState());
  EXPECT_EQ(cVector2(40, 20), button.getSize());
  button.select();
  for (int i = 0; i < 6; ++i) button.update();
  // Compared exactly, not within a tolerance: at the end the button must take the target scale
  // itself, not a sum of steps that comes close to it.
  EXPECT_EQ(1.5f, button.getScale());
  EXPECT_EQ(cVector2(60, 30), button.getSize());
  // Already there: nothing left to grow, at rest on the next frame.
  button.select();
  EXPECT_EQ(0.0f, button.getTimeLeft());
  button.update();
  EXPECT_EQ(cMapPageButton::AT_REST, button.getScaleState());
  EXPECT_EQ(1.5f, button.getScale());
}

TEST_F(MapPageButtonTest, EqualScalesTakeTheTargetAtOnce) {
  // The second layout names no scales or time at all, so the button's defaults must pass the same
  // checks.
  const char* const layouts[] = {"SelectScale=\"1\" UnselectScale=\"1\"", ""};
  for (const char* scales : layouts) {
    SCOPED_TRACE(scales);
    cMapPageButton same(0, nullptr);
    same.loadXML(test::parseXml(layout(scales)));
    same.select();
    EXPECT_EQ(0.0f, same.getTimeLeft());
    same.update();
    EXPECT_EQ(same.getSelectScale(), same.getScale());
    // With equal scales the range is zero, and a division by it would give NaN, which would carry
    // on into the size.
    EXPECT_FALSE(std::isnan(same.getSize().x));
    same.unselect();
    EXPECT_EQ(0.0f, same.getTimeLeft());
    same.update();
    EXPECT_EQ(same.getUnselectScale(), same.getScale());
    EXPECT_EQ(cMapPageButton::AT_REST, same.getScaleState());
  }
}

TEST_F(MapPageButtonTest, FramesOfEachState) {
  enum Look { UNSELECTED, GROWING, AT_SELECT_SCALE };
  // Unselected and unlocked, states 0 and 1 show the normal frame 10, 2 the hover frame 11 and 3
  // the pressed frame 12; locked, all four show 13. Once selected, growing or grown, the button
  // shows 10 whatever the state, except that a locked one shows 13 in state 0.
  const struct {
    Look look;
    bool locked;
    int frames[5];  // states 0 to 3, and 4 (none: -1)
  } cases[] = {
      {UNSELECTED, false, {10, 10, 11, 12, -1}},
      {UNSELECTED, true, {13, 13, 13, 13, -1}},
      {GROWING, false, {10, 10, 10, 10, -1}},
      {GROWING, true, {13, 10, 10, 10, -1}},
      {AT_SELECT_SCALE, false, {10, 10, 10, 10, -1}},
      {AT_SELECT_SCALE, true, {13, 10, 10, 10, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "look " << c.look << " locked " << c.locked);
    cMapPageButton page(0, nullptr);
    page.loadXML(test::parseXml(layout("SelectScale=\"1.5\" UnselectScale=\"1\" ScaleTime=\"0.5\"")));
    if (c.look != UNSELECTED) page.select();
    if (c.look == AT_SELECT_SCALE) {
      for (int i = 0; i < 6; ++i) page.update();
    }
    // Locked only after selecting and growing, so the lock affects just the choice of frame here
    // and not how the button got to its scale.
    page.setPageLocked(c.locked);
    for (int state = 0; state < 5; ++state) EXPECT_EQ(c.frames[state], page.chooseFrame(state)) << "state " << state;
  }
}

TEST_F(MapPageButtonTest, ReleaseWithoutAMapSelectsItself) {
  // The fixture's button was built with a null map, so click() has to do the selecting itself. No
  // update is needed: growth starts within the call.
  button.click();
  EXPECT_EQ(cMapPageButton::GROWING, button.getScaleState());
}
