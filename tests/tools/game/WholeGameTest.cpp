// The whole game in-process in a real window on the generated data: real SDL
// window, GL and input, a fake clock, a fresh data home. The script runs in
// the frame callback after the game's update, one step at a time, each step
// waiting on a condition within a bound number of frames; input goes through
// SDL's queue at the data's ".positions" points. One game per process.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/platform/Logic.h"
#include "game/model/Game.h"
#include "game/scene/Briefing.h"
#include "game/scene/LevelFinishPanel.h"
#include "game/scene/StatusPanel.h"
#include "game/states/BriefState.h"
#include "game/states/Credits.h"
#include "game/states/DialogState.h"
#include "game/states/FirstUser.h"
#include "game/states/GameMenu.h"
#include "game/states/GameEngine.h"
#include "game/states/GameEntry.h"
#include "game/states/IntroState.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/Logo.h"
#include "game/states/MainMenuState.h"
#include "game/states/MainScreen.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"
#include "game/states/ModalTutorState.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/Options.h"
#include "game/states/PlayState.h"
#include "game/states/YesNoExitPanel.h"
#include "game/states/YesNoPanel.h"
#include "engine/ui/MultiText.h"
#include "game/model/GameConfig.h"
#include "host/FakeClock.h"
#include "host/SdlEventInjector.h"
#include "support/Display.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"

namespace {

const std::string kTree = QM_DATA_TREE;

std::map<std::string, std::pair<int, int>> clickPoints() {
  std::map<std::string, std::pair<int, int>> points;
  std::ifstream file(kTree + ".positions");
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    int x = 0, y = 0;
    if (fields >> name >> x >> y) points[name] = {x, y};
  }
  return points;
}

// A step polls once per frame while no input is pending; it may queue input
// and answers true once it is done. Past its bound of frames the run fails.
struct Step {
  std::string name;
  int bound;
  std::function<bool()> poll;
};

class WholeGame : public testing::Test {
protected:
  using Action = std::function<void()>;

  // Input queued for the coming frames, one entry per frame.
  void later(Action action) { pending.push_back(std::move(action)); }
  void idle(int frames) {
    for (int i = 0; i < frames; ++i) later([] {});
  }
  void stroke(uint32_t usage) {
    later([this, usage] { injector->keyDown(usage); });
    later([this, usage] { injector->keyUp(usage); });
    idle(1);
  }
  void moveTo(const std::string& name) {
    const auto point = points.at(name);
    later([this, point] { injector->mouseMove(point.first, point.second); });
    idle(1);
  }
  void click(const std::string& name, int held = 1) {
    moveTo(name);
    later([this] { injector->mouseButton(1, true); });
    idle(held - 1);
    later([this] { injector->mouseButton(1, false); });
    idle(2);
  }
  void step(const std::string& name, int bound, std::function<bool()> poll) {
    steps.push_back({name, bound, std::move(poll)});
  }
  // A step that also closes each modal tip that comes up by its OK.
  void playStep(const std::string& name, int bound, std::function<bool()> done) {
    step(name, bound, [this, done] {
      if (done()) return true;
      if (modalTipShown()) click("modal_tip.ok");
      return false;
    });
  }
  static bool modalTipShown() {
    const cModalTutorStateView* view = ModalTutorState::instance()->getView();
    return view != nullptr && view->isVisible() && CGameEngine::instance().getStateCount() > 1;
  }
  static bool finishShown() {
    auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
    return panel && panel->isVisible();
  }
  static bool top(CGameState* state) { return CGameEngine::instance().getTopState() == state; }
  static bool briefingShown() {
    const cBriefing* view = BriefState::instance()->getView();
    return view != nullptr && view->isVisible();
  }

  // Once per frame, after the game's update.
  void next() {
    ++frame;
    if (!pending.empty()) {
      Action action = std::move(pending.front());
      pending.pop_front();
      action();
      return;
    }
    if (current == steps.size()) {
      CGameEngine::instance().quit();
      return;
    }
    const Step& now = steps[current];
    if (now.poll()) {
      reached.push_back(now.name);
      ++current;
      stepFrames = 0;
    } else if (++stepFrames > now.bound) {
      failed = now.name;
      CGameEngine::instance().quit();
    }
  }

  test::ScopedEnv dataRoot{"QUILLMOOR_DATA_ROOT", kTree};
  test::ScopedEnv noFrameLimit{Engine::cApplication::FRAME_LIMIT_VARIABLE, std::nullopt};
  test::ScopedEnv audio{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home;
  host::FakeClock clock{0};
  std::map<std::string, std::pair<int, int>> points = clickPoints();
  std::unique_ptr<host::SdlEventInjector> injector;
  std::deque<Action> pending;
  std::vector<Step> steps;
  size_t current = 0;
  int stepFrames = 0;
  int frame = 0;
  std::vector<std::string> reached;
  std::string failed;
};

TEST_F(WholeGame, SerialPlayedByItsInputFromTheIntroToTheExit) {
  QM_REQUIRE_DISPLAY();
  CGameEngine& engine = CGameEngine::instance();
  Engine::cApplication::Backends backends;
  backends.clock = &clock;
  engine.init(0, L"", std::move(backends));
  ASSERT_NE(engine.getApplication(), nullptr);
  ASSERT_NE(engine.getApplication()->getWindow(), nullptr);
  injector = std::make_unique<host::SdlEventInjector>(*engine.getApplication()->getWindow());
  ASSERT_TRUE(injector->windowEvent(host::SdlEventInjector::WindowEvent::FocusGained));
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  engine.setLevelPath(std::wstring());
  engine.setContinueGame(false);
  engine.changeState(CIntroState::instance());

  // One stroke per logo card once it shows; the third ends the intro.
  for (int card = 1; card <= 3; ++card) {
    step("logo card " + std::to_string(card), 600, [this, card] {
      const auto& logo = CIntroState::instance()->getLogo();
      if (!logo || logo->getStage() != card) return false;
      stroke(host::hid::Space);
      return true;
    });
  }
  step("first-user dialog", 600, [this] {
    if (!top(CDialogState<cFirstUser>::instance())) return false;
    auto dialog = CDialogState<cFirstUser>::instance()->getDialog();
    if (!dialog || !dialog->isVisible()) return false;
    later([this] { injector->text("Tester"); });
    idle(1);
    stroke(host::hid::Return);
    return true;
  });
  const auto mainMenuReady = [] {
    if (!top(CMainMenuState::instance())) return false;
    const auto& screen = CMainMenuState::instance()->getMainScreen();
    return screen && screen->isVisible() && screen->getPlayButton().isEnabled();
  };
  step("main menu, Options", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.options");
    return true;
  });
  using OptionsState = CDialogState<cOptions>;
  float sliderAfter = -1.0f;
  step("options, sound slider moved", 600, [this] {
    if (!top(OptionsState::instance()) || !OptionsState::instance()->getDialog()->isVisible()) return false;
    // Dragged from the track's middle 80 pixels to the left.
    const auto point = points.at("options.sound");
    moveTo("options.sound");
    later([this] { injector->mouseButton(1, true); });
    idle(2);
    later([this, point] { injector->mouseMove(point.first - 80, point.second); });
    idle(2);
    later([this] { injector->mouseButton(1, false); });
    idle(2);
    return true;
  });
  step("options closed by Escape", 600, [this, &sliderAfter] {
    if (!top(OptionsState::instance())) return false;
    sliderAfter = OptionsState::instance()->getDialog()->getSoundSlider().getValue();
    stroke(host::hid::Escape);
    return true;
  });
  step("main menu, Credits", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.credits");
    return true;
  });
  using CreditsState = CDialogState<cCredits>;
  step("credits, Return", 600, [this] {
    if (!top(CreditsState::instance()) || !CreditsState::instance()->getDialog()->isVisible()) return false;
    click("credits.return");
    return true;
  });
  step("main menu, Play", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.play");
    return true;
  });
  step("map, node 0 chosen", 600, [this] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    click("map.node0");
    return true;
  });
  const std::function<bool()> yes = [this] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    click("yes_no.yes");
    return true;
  };
  step("start question, Yes", 600, yes);
  step("load screen, then the briefing", 600, [] { return getGame() != nullptr && briefingShown(); });
  const std::function<bool()> passBriefing = [this] {
    if (!briefingShown()) return true;
    const cBriefing* view = BriefState::instance()->getView();
    if (view->isWaiting() || view->isFinished()) stroke(host::hid::Space);
    return false;
  };
  step("briefing passed by keys", 60 * 120, passBriefing);
  playStep("HUD", 600, [] { return ::getStatusPanel() != nullptr && ::getStatusPanel()->isVisible(); });
  step("coins pressed and held", 60, [this] {
    click("level0.coins", 10);
    return true;
  });
  playStep("coins in the stock", 60 * 30, [] { return getGame()->getStock().getAmount(0) >= 20; });
  step("rocks clicked", 60, [this] {
    click("level0.rocks");
    return true;
  });
  int medal = -1;
  playStep("level won", 60 * 60, [&medal] {
    if (!finishShown()) return false;
    medal = ::getStatusPanel()->getMedal();
    return true;
  });
  step("finish panel OK", 600, [this] {
    click("level_finish.ok");
    return true;
  });
  bool nodeZeroGold = false, nodeOneOpen = false;
  int levelZero = -2, currentLevel = -2;
  bool saveSettings = false;
  unsigned storedVolume = 1000;
  step("map after the level", 600, [&] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    const auto& nodes = map->getNodes(0);
    nodeZeroGold = nodes.size() == 2 && nodes[0]->isCompleted() && nodes[0]->getResult() == 0;
    nodeOneOpen = nodes.size() == 2 && nodes[1]->isOpen();
    levelZero = Engine::cProfiles::getProp<int>(L"Level0");
    currentLevel = Engine::cProfiles::getProp<int>(L"CurrentLevel");
    saveSettings = Engine::cProfiles::getProp<bool>(L"SaveSettings");
    storedVolume = Engine::cProfiles::getProp<unsigned>(L"SoundVolume");
    return true;
  });

  // Level 1 started, left for the map, continued from its save, left for the
  // main menu; then the program's own exit.
  step("map, node 1 chosen", 600, [this] {
    click("map.node1");
    return true;
  });
  step("start question for level 1, Yes", 600, yes);
  step("level 1 briefing", 600, [] { return getGame() != nullptr && briefingShown(); });
  step("level 1 briefing passed", 60 * 120, passBriefing);
  step("level 1 played a few seconds", 60 * 60, [this] {
    if (modalTipShown()) {
      click("modal_tip.ok");
      return false;
    }
    return top(&CPlayState::instance()) && getGame() != nullptr && getGame()->getElapsed() >= 3.0f;
  });
  const auto gameMenu = [this](const std::string& button) {
    return [this, button] {
      using MenuState = CDialogState<cGameMenu>;
      if (top(&CPlayState::instance())) {
        stroke(host::hid::Escape);
        return false;
      }
      if (!top(MenuState::instance()) || !MenuState::instance()->getDialog()->isVisible()) return false;
      click("game_menu." + button);
      return true;
    };
  };
  step("in-game menu, Map", 600, gameMenu("map"));
  step("leave question, Yes", 600, yes);
  bool savedAfterLeaving = false;
  step("map after leaving level 1, node 1 chosen", 600, [this, &savedAfterLeaving] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    savedAfterLeaving = getGameConfig().savedGameExists() && getGameConfig().getSavedLevel() == 1;
    click("map.node1");
    return true;
  });
  bool continueAsked = false;
  step("continue question, Yes", 600, [this, &continueAsked, yes] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    continueAsked = CMapState::instance()->getMap() != nullptr &&
                    Question::instance()->getDialog()->getText().getText() ==
                        CMapState::instance()->getMap()->getContinueQuestion();
    return yes();
  });
  bool briefingOnResume = false;
  float resumedAt = -1.0f;
  step("level 1 resumed", 600, [&resumedAt] {
    if (getGame() == nullptr || !top(&CPlayState::instance())) return false;
    resumedAt = getGame()->getElapsed();
    return true;
  });
  step("level 1 runs on", 600, [&briefingOnResume] {
    briefingOnResume = briefingOnResume || briefingShown();
    return getGame() != nullptr && getGame()->getElapsed() >= 4.0f;
  });
  step("in-game menu, Main menu", 600, gameMenu("main_menu"));
  step("main menu question, Yes", 600, yes);
  bool savedAgain = false;
  step("main menu, Exit", 600, [this, mainMenuReady, &savedAgain] {
    if (!mainMenuReady()) return false;
    savedAgain = getGameConfig().savedGameExists();
    click("main.exit");
    return true;
  });
  step("exit question, Yes", 600, [this] {
    using ExitState = CDialogState<cYesNoExitPanel>;
    if (!top(ExitState::instance()) || !ExitState::instance()->getDialog()->isVisible()) return false;
    click("exit.yes");
    return true;
  });

  Engine::cLogic::getInstance()->setFrameCallback([this, &engine] {
    engine.update();
    next();
  });
  engine.getApplication()->run();
  std::string path;
  for (const std::string& name : reached) path += name + "; ";
  EXPECT_TRUE(failed.empty()) << "stuck at \"" << failed << "\" in frame " << frame << " after " << path;
  EXPECT_EQ(current, steps.size()) << path;
  EXPECT_EQ(medal, 0) << "gold";
  EXPECT_TRUE(nodeZeroGold);
  EXPECT_TRUE(nodeOneOpen);
  EXPECT_EQ(levelZero, 0);
  EXPECT_EQ(currentLevel, 1);
  EXPECT_TRUE(saveSettings);
  EXPECT_EQ(storedVolume, static_cast<unsigned>(sliderAfter));
  EXPECT_TRUE(savedAfterLeaving);
  EXPECT_TRUE(continueAsked);
  EXPECT_GE(resumedAt, 3.0f) << "from the save";
  EXPECT_FALSE(briefingOnResume);
  EXPECT_TRUE(savedAgain);
  engine.shutdown();
  // What the end leaves in the data home: the settings written, no error logged.
  bool settingsWritten = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "settings.xml") settingsWritten = true;
    if (name.rfind("error", 0) == 0) {
      EXPECT_EQ(entry.file_size(), 0u) << entry.path();
    }
  }
  EXPECT_TRUE(settingsWritten);
}

} // namespace
