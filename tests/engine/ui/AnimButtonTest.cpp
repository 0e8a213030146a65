// The animated button: each state shows its frame of the button's animation,
// the clock does not run by itself, and a button loaded in a disabled parent
// starts on its disabled frame.
#include "engine/ui/AnimButton.h"

#include <gtest/gtest.h>

#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cAnimButton;

const char* const kLayout =
    "<b Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"100 50\" Picture=\"ui/sheet.png\" "
    "anim_columns=\"4\" frames_count=\"4\" PlayAnimation=\"1\" frame_normal=\"0\" frame_hover=\"1\" "
    "frame_pressed=\"2\" frame_disabled=\"3\"/>";

class AnimButton : public testing::Test {
protected:
  void SetUp() override {
    rig.moveTo(5, 5);
    rig.frame();
    frames.addImage("ui/sheet.png", 400, 50);
  }
  test::UiInputRig rig;
  test::FakeFrameSource frames;
};

TEST_F(AnimButton, EachStateShowsItsFrame) {
  cAnimButton b;
  b.loadXML(test::layout(kLayout));
  EXPECT_FALSE(b.isPlayAnimation());
  EXPECT_EQ(b.getCurrentFrame(), 0u);
  rig.moveTo(400, 300);
  rig.frame(3);
  EXPECT_EQ(b.getCurrentFrame(), 1u);
  rig.press();
  rig.frame();
  EXPECT_EQ(b.getCurrentFrame(), 2u);
  rig.release();
  rig.frame();
  EXPECT_EQ(b.getCurrentFrame(), 1u);
  b.disable();
  EXPECT_EQ(b.getCurrentFrame(), 3u);
  // The sheet cell of the disabled frame.
  EXPECT_FLOAT_EQ(b.getSprite()->uStart, 0.75f);
}

TEST_F(AnimButton, LoadedInADisabledParentStartsDisabled) {
  Engine::cView parent;
  parent.show();
  cAnimButton* b = new cAnimButton(&parent);
  b->loadXML(test::layout(kLayout));
  EXPECT_EQ(b->getState(), Engine::cButtonPrototype::STATE_DISABLED);
  EXPECT_EQ(b->getCurrentFrame(), 3u);
}

TEST_F(AnimButton, CopyKeepsTheFrameNumbers) {
  cAnimButton b;
  b.loadXML(test::layout(kLayout));
  cAnimButton copy(b);
  EXPECT_EQ(copy.getHoverFrame(), 1u);
  EXPECT_EQ(copy.getPressedFrame(), 2u);
  EXPECT_EQ(copy.getDisabledFrame(), 3u);
}

} // namespace
