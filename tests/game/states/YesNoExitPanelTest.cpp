// The exit question in its dialog state: Enter and Escape answer once, Space
// and keypad Enter nothing; the shy Yes button drifts away from a near cursor
// no faster than its speed and back home, stops under the cursor; the faces
// follow the cursor.
#include "game/states/YesNoExitPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/ui/TextAnimButton.h"
#include "game/states/DialogState.h"
#include "support/game/DialogRig.h"

namespace {

using ExitState = CDialogState<cYesNoExitPanel>;

// Keypad Enter is a key of its own in this numbering.
const Engine::cVector2 kHome(432.0f, 470.0f);
const Engine::cVector2 kNo(592.0f, 470.0f);

const char* const kExitPanelLayout =
    "<YesNoExit Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"480 300\" deep=\"12000\">"
    "<YesButton Visible=\"1\" Enable=\"1\" position=\"432 470\" size=\"128 48\" deep=\"12002\"/>"
    "<NoButton Visible=\"1\" Enable=\"1\" position=\"592 470\" size=\"128 48\" deep=\"12002\"/>"
    "<LogoNormal Visible=\"1\" position=\"360 330\" size=\"96 96\" deep=\"12001\"/>"
    "<LogoGloomy Visible=\"1\" position=\"360 330\" size=\"96 96\" deep=\"12001\"/>"
    "<LogoGlad Visible=\"1\" position=\"360 330\" size=\"96 96\" deep=\"12001\"/></YesNoExit>";

class YesNoExitPanelTest : public testing::Test {
protected:
  YesNoExitPanelTest() {
    ExitState::instance()->setPopOnClose(true);
    ExitState::instance()->setEscapeCloses(false);
  }

  // Pushes the question as the main menu does; Yes quits there.
  cYesNoExitPanel& ask() {
    rig.engine().pushState(ExitState::instance());
    cYesNoExitPanel& panel = *ExitState::instance()->getDialog();
    panel.connectYes([this] { answers.push_back(rig.engine().getStateCount() == 1 ? "quit after the pop" : "quit"); });
    panel.getNoButton().connectClick([this] { answers.push_back("stay"); });
    return panel;
  }

  int shownLogo(const cYesNoExitPanel& panel) const {
    int shown = -1;
    for (int i = 0; i < 3; ++i) {
      if (panel.getLogo(i).getVisibleFlag()) {
        EXPECT_EQ(shown, -1) << "two faces at once";
        shown = i;
      }
    }
    return shown;
  }

  test::DialogRig rig{{{"MainMenu/YesNoExit.xml", kExitPanelLayout}}};
  std::vector<std::string> answers;
};

} // namespace

TEST_F(YesNoExitPanelTest, EnterAndEscapeAnswerOnceSpaceAndKeypadEnterNothing) {
  const struct {
    std::vector<int> keys;
    std::vector<std::string> answers;
  } cases[] = {{{Engine::KEY_SPACE}, {}},
               {{Engine::KEY_NUMPAD_ENTER}, {}},
               {{Engine::KEY_ENTER}, {"quit after the pop"}},
               {{Engine::KEY_ESCAPE}, {"stay"}},
               {{Engine::KEY_ENTER, Engine::KEY_ESCAPE}, {"quit after the pop"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size() == 1 ? std::to_string(c.keys[0]) : "Enter and Escape in one frame");
    answers.clear();
    cYesNoExitPanel& panel = ask();
    EXPECT_EQ(shownLogo(panel), cYesNoExitPanel::LOGO_NORMAL);
    rig.releaseKeys(c.keys);
    EXPECT_EQ(answers, c.answers);
    while (rig.engine().getStateCount() > 1) rig.engine().popState();
  }
}

TEST_F(YesNoExitPanelTest, YesDriftsAwayFromANearCursorAtItsSpeedAndBackHome) {
  cYesNoExitPanel& panel = ask();
  EXPECT_EQ(panel.getYesHome(), kHome);
  // 40 below the button's centre and off it: the target lies 15 above home;
  // a step of 0.05 s allows 6 units a frame.
  rig.ui.timer->step = 0.05f;
  rig.ui.moveTo(kHome.x, kHome.y + 40.0f);
  rig.ui.frame();
  EXPECT_FLOAT_EQ(panel.getYesButton().getPosition().x, kHome.x);
  EXPECT_FLOAT_EQ(panel.getYesButton().getPosition().y, kHome.y - 6.0f);
  // A long step reaches the target of that frame and no further.
  panel.getYesButton().setPosition(kHome);
  rig.ui.timer->step = 1.0f;
  rig.ui.frame();
  EXPECT_FLOAT_EQ(panel.getYesButton().getPosition().y, kHome.y - 15.0f);
  // 120 away: the target is home again.
  rig.ui.timer->step = 0.1f;
  rig.ui.moveTo(kHome.x + 120.0f, kHome.y + 40.0f);
  rig.ui.frame(3);
  EXPECT_EQ(panel.getYesButton().getPosition(), kHome);
}

TEST_F(YesNoExitPanelTest, TheButtonStopsUnderTheCursorAndTheFacesFollowIt) {
  const struct {
    const char* where;
    Engine::cVector2 cursor;
    int logo;
    bool moves;
  } cases[] = {{"on Yes", kHome + Engine::cVector2(0.0f, 10.0f), cYesNoExitPanel::LOGO_GLOOMY, false},
               {"on No", kNo, cYesNoExitPanel::LOGO_GLAD, false},
               {"near Yes", kHome + Engine::cVector2(0.0f, 40.0f), cYesNoExitPanel::LOGO_NORMAL, true},
               {"far away", Engine::cVector2(100.0f, 100.0f), cYesNoExitPanel::LOGO_NORMAL, false}};
  cYesNoExitPanel& panel = ask();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // From a spot over neither button: buttons of one depth pass the hover on
    // only after the one holding it has seen the cursor leave.
    rig.ui.moveTo(100.0f, 700.0f);
    rig.ui.frame();
    panel.getYesButton().setPosition(kHome);
    rig.ui.moveTo(c.cursor.x, c.cursor.y);
    // The button learns of the cursor in the frame it arrives.
    rig.ui.frame();
    const Engine::cVector2 arrived = panel.getYesButton().getPosition();
    rig.ui.frame(2);
    EXPECT_EQ(shownLogo(panel), c.logo);
    EXPECT_EQ(!(panel.getYesButton().getPosition() == arrived), c.moves);
  }
}
