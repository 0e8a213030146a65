// The check button: every click toggles it and fires checkedChanged, also a
// release outside it after a press on it (without a click signal); setChecked
// fires nothing and the tick follows at the next update.
#include "engine/ui/CheckButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cCheckButton;

// The fixture records both signals, so a test can tell a toggle from a click: changes keeps each
// reported value in order, clicks only counts.
class CheckButton : public testing::Test {
protected:
  // The signals are connected after loadXML, so changes and clicks record only what happens after
  // loading.
  void SetUp() override {
    rig.moveTo(5, 5);
    rig.frame();
    frames.addImage("ui/tick.png", 20, 20);
    b.loadXML(test::layout("<c Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"40 40\">"
                           "<Tick Picture=\"ui/tick.png\" position=\"400 300\"/></c>"));
    b.checkedChanged.connect([this](bool checked) { changes.push_back(checked); });
    b.clickSignal.connect([this](Engine::cView*) { ++clicks; });
  }

  test::UiInputRig rig;
  test::FakeFrameSource frames;
  cCheckButton b;
  std::vector<bool> changes;
  int clicks = 0;
};

TEST_F(CheckButton, ClickTogglesAndShowsTheTick) {
  EXPECT_FALSE(b.isChecked());
  EXPECT_FALSE(b.getTick().isVisible());
  EXPECT_EQ(b.getTick().getSize(), Engine::cVector2(20, 20));
  rig.clickAt(400, 300);
  EXPECT_TRUE(b.isChecked());
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  EXPECT_EQ(clicks, 1);
  // The flag and the signal are already checked above. The tick's visibility is checked only after
  // this further frame, since the tick follows at an update.
  rig.frame();
  EXPECT_TRUE(b.getTick().isVisible());
  // (410, 310) is still inside the 40 by 40 button at (400, 300), whether that point is its corner
  // or its centre.
  rig.clickAt(410, 310);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  rig.frame();
  EXPECT_FALSE(b.getTick().isVisible());
}

// The press lands on the button, and the release is handled in the same frame as the move to x =
// 700. The toggle and checkedChanged still happen, but clickSignal stays silent, so code that
// needs every toggle must listen to checkedChanged.
TEST_F(CheckButton, ReleaseOutsideTogglesWithoutClick) {
  rig.moveTo(400, 300);
  rig.frame();
  rig.press();
  rig.frame();
  rig.moveTo(700, 300);
  rig.release();
  rig.frame();
  EXPECT_TRUE(b.isChecked());
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(CheckButton, SetCheckedFiresNothingAndTheTickFollowsAtTheNextUpdate) {
  b.setChecked(true);
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(b.getTick().isVisible());
  rig.frame();
  EXPECT_TRUE(b.getTick().isVisible());
}

// The tick's own flag is read without running a frame, so loading must set it directly instead of
// leaving it to an update as setChecked does. The second button has neither the attribute nor a
// Tick element and must still load.
TEST_F(CheckButton, CheckedAttributeSetsTheStartingFlag) {
  cCheckButton checked;
  checked.loadXML(test::layout("<c Checked=\"1\"><Tick/></c>"));
  EXPECT_TRUE(checked.isChecked());
  EXPECT_TRUE(checked.getTick().getVisibleFlag());
  cCheckButton without;
  without.loadXML(test::layout("<c/>"));
  EXPECT_FALSE(without.isChecked());
}

} // namespace
