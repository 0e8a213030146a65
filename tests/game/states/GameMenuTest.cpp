// The in-game menu over a running level on the real state stack, opened and
// answered by scripted keys: Escape and Enter resume (and the Escape that opens
// the menu does not also close it), the options over the menu take the keys,
// No returns to a working menu, each confirmed way out leaves only after the
// question and the menu are gone, and the tip view stands still while the menu
// is up. Then the layout's required style and its optional question.
#include "game/states/GameMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/platform/Sound.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/scene/GameSounds.h"
#include "game/scene/Tutorial.h"
#include "game/scene/TutorTipView.h"
#include "game/states/BriefState.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/MainMenuState.h"
#include "game/states/ModalTutorState.h"
#include "game/states/Options.h"
#include "game/states/PlayState.h"
#include "game/states/YesNoPanel.h"
#include "support/ErrorLog.h"
#include "support/ScopedEnv.h"
#include "support/ThrownText.h"
#include "support/UiInputRig.h"
#include "support/game/DialogRig.h"
#include "support/game/LevelRig.h"
#include "support/game/PlayLevel.h"

namespace {

using MenuState = CDialogState<cGameMenu>;
using QuestionState = CDialogState<cYesNoPanel>;
using OptionsState = CDialogState<cOptions>;
using Lines = std::vector<std::string>;


class GameMenuTest : public testing::Test {
public:  // the cases' actions press keys
  GameMenuTest() : level_(test::playLevelFiles()) {
    test::errorLogText();
    test::writePlayPanel();
    sound_ = std::make_unique<Engine::cSound>();
    sounds_ = std::make_unique<cGameSounds>();
    level_.rig.startProfile(L"Ann");
    Engine::cProfiles::setProp<int>(L"CurrentMap", 0);
    engine().setContinueGame(false);
    engine().setLevelPath(L"");
    BriefState::instance()->Create();
    ModalTutorState::instance()->Create();
    // Level 1 has no briefing: it runs at once.
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 1);
    engine().changeState(&CPlayState::instance());
    runUntilLevelRuns();
    cTutorial::instance().getTipView().enable();
  }
  ~GameMenuTest() override {
    while (engine().getStateCount() > 0) engine().popState();
    BriefState::instance()->Destroy();
    ModalTutorState::instance()->Destroy();
    engine().resetCrossState();
    ui_.frame();
    sounds_.reset();
    sound_.reset();
  }

  static CGameEngine& engine() { return CGameEngine::instance(); }

  void runUntilLevelRuns() {
    for (int frame = 0; frame < 20 && !CPlayState::instance().isLevelRunning(); ++frame) ui_.frame();
    ASSERT_TRUE(CPlayState::instance().isLevelRunning());
  }
  void key(uint8_t dik) {
    ui_.devices->key(dik, true);
    ui_.frame();
    ui_.devices->key(dik, false);
    ui_.frame();
  }
  static void click(Engine::cTextAnimButton& button) { button.clickSignal(&button); }

  // Opens the menu the player's way, with the play state's Escape.
  cGameMenu& openMenu() {
    key(Engine::KEY_ESCAPE);
    EXPECT_EQ(engine().getStateCount(), 2u);
    return *MenuState::instance()->getDialog();
  }
  static bool up(const Engine::cView* view) { return view != nullptr && view->isVisible() && view->isEnabled(); }
  static bool menuUp() { return up(MenuState::instance()->getDialog().get()); }
  static bool tipViewReacts() { return cTutorial::instance().getTipView().getEnabledFlag(); }

  test::UiInputRig ui_;
  test::LevelRig level_;
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  std::unique_ptr<Engine::cSound> sound_;
  std::unique_ptr<cGameSounds> sounds_;
};

// The trace lines of the states, in order.
Lines stateTrace(const std::string& captured) {
  Lines lines;
  std::istringstream in(captured);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CDialogState", 0) == 0 || line.rfind("CPlayState", 0) == 0 || line.rfind("CMenuState", 0) == 0 ||
        line.rfind("CMapState", 0) == 0)
      lines.push_back(line);
  }
  return lines;
}

} // namespace

TEST_F(GameMenuTest, EscapeEnterAndResumeCloseTheMenuAndTheTipViewFollows) {
  const struct {
    const char* name;
    std::function<void(GameMenuTest&, cGameMenu&)> resume;
  } cases[] = {
      {"Escape", [](GameMenuTest& t, cGameMenu&) { t.key(Engine::KEY_ESCAPE); }},
      {"Enter", [](GameMenuTest& t, cGameMenu&) { t.key(Engine::KEY_ENTER); }},
      {"Resume", [](GameMenuTest&, cGameMenu& menu) { click(menu.getResumeButton()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cGameMenu& menu = openMenu();
    EXPECT_TRUE(menuUp()) << "the opening Escape also reached the menu";
    EXPECT_FALSE(tipViewReacts());
    ui_.frame();
    EXPECT_EQ(engine().getStateCount(), 2u);
    c.resume(*this, menu);
    EXPECT_EQ(engine().getStateCount(), 1u) << "the resuming key opened the menu again";
    EXPECT_FALSE(MenuState::instance()->getDialog());
    EXPECT_TRUE(tipViewReacts());
    EXPECT_TRUE(CPlayState::instance().isLevelRunning());
    ui_.frame();
  }
}

TEST_F(GameMenuTest, OptionsOverTheMenuTakeTheKeys) {
  cGameMenu& menu = openMenu();
  click(menu.getOptionsButton());
  ASSERT_EQ(engine().getStateCount(), 3u);
  EXPECT_TRUE(up(OptionsState::instance()->getDialog().get()));
  EXPECT_TRUE(menu.isVisible());
  EXPECT_FALSE(menu.isEnabled());
  key(Engine::KEY_ENTER);  // the menu's Enter is not heard
  EXPECT_EQ(engine().getStateCount(), 3u);
  key(Engine::KEY_ESCAPE);  // closes the options only
  EXPECT_EQ(engine().getStateCount(), 2u);
  EXPECT_TRUE(menuUp());
  EXPECT_FALSE(tipViewReacts());
  key(Engine::KEY_ESCAPE);
  EXPECT_EQ(engine().getStateCount(), 1u);
  EXPECT_TRUE(tipViewReacts());
}

TEST_F(GameMenuTest, NoReturnsToTheMenuWithItsKeysWorking) {
  const struct {
    const char* name;
    Engine::cTextAnimButton& (cGameMenu::*button)() const;
  } cases[] = {{"Restart", &cGameMenu::getRestartButton},
               {"Main menu", &cGameMenu::getMainMenuButton},
               {"Map", &cGameMenu::getMapButton}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine().setFromMainMenu(true);
    Game* game = getGame();
    cGameMenu& menu = openMenu();
    click((menu.*c.button)());
    ASSERT_EQ(engine().getStateCount(), 3u);
    const auto question = QuestionState::instance()->getDialog();
    EXPECT_EQ(question->getText().getText(), L"Leave this level?");
    EXPECT_FALSE(menu.isEnabled());
    key(Engine::KEY_ESCAPE);  // No; the menu's own Escape, back during this release, does not hear it
    EXPECT_EQ(engine().getStateCount(), 2u);
    EXPECT_TRUE(menuUp());
    EXPECT_EQ(getGame(), game);
    EXPECT_TRUE(engine().getFromMainMenu());
    EXPECT_FALSE(CMainMenuState::instance()->getMainScreen()) << "the main menu is not entered";
    key(Engine::KEY_ENTER);
    EXPECT_EQ(engine().getStateCount(), 1u);
  }
}

TEST_F(GameMenuTest, ConfirmedWaysOutLeaveAfterTheQuestionAndTheMenuAreGone) {
  const struct {
    const char* name;
    Engine::cTextAnimButton& (cGameMenu::*button)() const;
    const char* entered;  // the next state's trace line
    bool fromMainMenu;
  } cases[] = {
      {"Restart", &cGameMenu::getRestartButton, "CPlayState Init", true},
      {"Main menu", &cGameMenu::getMainMenuButton, "CMenuState Init", true},
      {"Map", &cGameMenu::getMapButton, "CMapState Init", false},
  };
  const Lines leaving = {"CDialogState Cleanup", "CDialogState Resume", "CDialogState Cleanup", "CPlayState Resume",
                         "CPlayState Cleanup", "CPlayState Pause"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine().setFromMainMenu(true);
    if (getGame() == nullptr) {
      engine().changeState(&CPlayState::instance());
      runUntilLevelRuns();
    }
    engine().update();  // some play, which a restart forgets
    ASSERT_GT(getGame()->getElapsed(), 0.0f);
    cGameMenu& menu = openMenu();
    click((menu.*c.button)());
    ASSERT_EQ(engine().getStateCount(), 3u);
    std::string captured;
    {
      test::ScopedEnv trace("QUILLMOOR_DEBUG_OUTPUT", std::string("1"));
      testing::internal::CaptureStderr();
      click(QuestionState::instance()->getDialog()->getYesButton());
      captured = testing::internal::GetCapturedStderr();
    }
    Lines expected = leaving;
    expected.push_back(c.entered);
    Lines trace = stateTrace(captured);  // what the next state does after its Init is its own
    if (trace.size() > expected.size()) trace.resize(expected.size());
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(engine().getStateCount(), 1u);
    EXPECT_FALSE(MenuState::instance()->getDialog());
    EXPECT_EQ(engine().getFromMainMenu(), c.fromMainMenu);
    EXPECT_EQ(bool(CMainMenuState::instance()->getMainScreen()), std::string(c.entered) == "CMenuState Init");
    EXPECT_FALSE(tipViewReacts()) << "leaving the level leaves the tip view as the menu set it";
    if (std::string(c.entered) == "CPlayState Init") {
      runUntilLevelRuns();
      EXPECT_FLOAT_EQ(getGame()->getElapsed(), 0.0f);
    } else {
      EXPECT_EQ(getGame(), nullptr);
    }
    cTutorial::instance().disableView(false);
    ui_.frame();
  }
}

// --- the layout -------------------------------------------------------------------

TEST(GameMenuLayout, StyleIsRequiredAndTheQuestionOptional) {
  const struct {
    const char* name;
    std::string layout;
    const char* thrown;
    const wchar_t* question;
  } cases[] = {
      {"shipped shape", test::kGameMenuLayout, "(no exception)", L"Leave this level?"},
      {"no question", "<GameMenu><Style Visible=\"1\"/><ResumeButton Visible=\"1\"/></GameMenu>", "(no exception)",
       L""},
      {"no style", "<GameMenu><ExitCurrentGameString>Leave?</ExitCurrentGameString></GameMenu>", "Style", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::DialogRig rig({{"UI/GameMenu.xml", c.layout}});
    std::unique_ptr<cGameMenu> menu;
    EXPECT_EQ(test::thrownText([&] { menu = std::make_unique<cGameMenu>(nullptr); }), c.thrown);
    if (c.question == nullptr) continue;
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getQuestion(), c.question);
    for (Engine::cTextAnimButton* button : {&menu->getResumeButton(), &menu->getOptionsButton(),
                                            &menu->getRestartButton(), &menu->getMainMenuButton(),
                                            &menu->getMapButton()})
      EXPECT_EQ(button->getParent(), menu.get());
  }
}
