// The credits in their dialog state: Return disables them at once and fades
// them out, and the state below comes back only when the fade has ended;
// Escape does nothing.
#include "engine/platform/InputCodes.h"
#include "game/states/Credits.h"

#include <gtest/gtest.h>

#include "game/states/DialogState.h"
#include "support/game/MenuLayouts.h"

namespace {

using CreditsState = CDialogState<cCredits>;


class CreditsTest : public testing::Test {
protected:
  CreditsTest() {
    test::addMenuFontFrame(frames);
    CreditsState::instance()->setHideOnPause(false);
    CreditsState::instance()->setPopOnClose(true);
    CreditsState::instance()->setEscapeCloses(false);
    rig.engine().pushState(CreditsState::instance());
  }
  cCredits& credits() { return *CreditsState::instance()->getDialog(); }

  test::FakeFrameSource frames;
  test::DialogRig rig{test::menuFiles()};
};

} // namespace

TEST_F(CreditsTest, ReturnFadesOutAndTheStateBelowComesBackOnlyAtTheEnd) {
  cCredits& dialog = credits();
  EXPECT_FLOAT_EQ(dialog.getTranparencySpeed(), 2.0f);
  test::fireClick(dialog.getReturnButton());
  EXPECT_FALSE(dialog.isEnabled());
  // 2 alpha per second in steps of 0.1 s: five frames.
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    rig.ui.frame();
    EXPECT_TRUE(dialog.getVisibleFlag());
    EXPECT_EQ(rig.engine().getStateCount(), 2u);
  }
  rig.ui.frame(2);
  EXPECT_EQ(rig.engine().getStateCount(), 1u);
}

TEST_F(CreditsTest, EscapeDoesNothing) {
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_TRUE(credits().getVisibleFlag());
  EXPECT_TRUE(credits().isEnabled());
  EXPECT_EQ(rig.engine().getStateCount(), 2u);
}
