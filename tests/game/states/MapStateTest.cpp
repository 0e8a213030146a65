// The level-map state on the real state stack over the play state's small
// levels and a one-page map: the continue question on entry from the main
// menu, the start and continue questions for a chosen level with their
// answers, and the end-of-game dialog once for the player who won.
#include "game/states/MapState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/InputCodes.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/platform/Sound.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextAnimButton.h"
#include "game/model/GameConfig.h"
#include "game/scene/GameSounds.h"
#include "game/states/BriefState.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/MainMenuState.h"
#include "game/states/LoadScreen.h"
#include "game/states/Map.h"
#include "game/states/ModalTutorState.h"
#include "game/states/PlayState.h"
#include "game/states/YesNoPanel.h"
#include "support/FakeFrameSource.h"
#include "support/ScopedEnv.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "support/game/MapLayout.h"
#include "support/game/PlayLevel.h"

namespace {

using QuestionState = CDialogState<cYesNoPanel>;

// The map layout's continue question for the save of level 1, and its start
// question for level 2.
const wchar_t* const kContinueLevel1 = L"Continue the saved game of level 2 (page 1)? No deletes it.";
const wchar_t* const kStartLevel2 = L"Start level 3 (page 2)?";

enum class Answer { Enter, Escape, NoButton };


const char* const kQuestionLayout =
    "<PanelYesNo><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"480 260\"/>"
    "<YesButton Visible=\"1\" Enable=\"1\" position=\"432 450\" size=\"128 48\"/>"
    "<NoButton Visible=\"1\" Enable=\"1\" position=\"592 450\" size=\"128 48\"/>"
    "<Text Visible=\"1\" position=\"512 350\" size=\"340 110\"/></PanelYesNo>";

// The play state's three levels on two pages: levels 0 and 1, then level 2.
test::GameDataFiles files() {
  test::GameDataFiles data = test::playLevelFiles();
  data.extra.emplace_back("Common/PanelYesNo.xml", kQuestionLayout);
  test::MapLayout map;
  map.nodes = {{2, 1, 0, 0, 0, 0}};
  for (const auto& file : map.files()) data.extra.push_back(file);
  return data;
}

class MapStateTest : public testing::Test {
protected:
  MapStateTest() : level_(files()) {
    test::writePlayPanel();
    sound_ = std::make_unique<Engine::cSound>();
    sounds_ = std::make_unique<cGameSounds>();
    for (const char* name : test::MapLayout::pictureNames()) frames_.add(name);
    level_.rig.startProfile(L"Ann");
    engine().setContinueGame(false);
    engine().setFromMainMenu(false);
    BriefState::instance()->Create();
    ModalTutorState::instance()->Create();
  }
  ~MapStateTest() override {
    while (engine().getStateCount() > 0) engine().popState();
    BriefState::instance()->Destroy();
    ModalTutorState::instance()->Destroy();
    engine().resetCrossState();
    ui_.frame();
    sounds_.reset();
    sound_.reset();
  }

  static CGameEngine& engine() { return CGameEngine::instance(); }
  static CMapState& mapState() { return *CMapState::instance(); }

  void writeSave(int level) {
    const char bytes[8] = {static_cast<char>(level), 0, 0, 0, 0, 0, 0, 0};
    std::unique_ptr<Engine::cReplacingFileStream> file(
        Engine::getFileSystem()->createUserFile(getGameConfig().getSavePath(), true));
    file->write(bytes, sizeof bytes);
    ASSERT_TRUE(file->commit());
  }
  void enterMap(bool fromMainMenu) {
    engine().setFromMainMenu(fromMainMenu);
    engine().changeState(CMapState::instance());
    // The map is deleted at the frame's end, so a visit follows a frame.
    ui_.frame();
  }
  void leaveMap() {
    while (engine().getStateCount() > 0) engine().popState();
    ui_.frame();
  }
  void key(uint8_t dik) {
    ui_.devices->key(dik, true);
    ui_.frame();
    ui_.devices->key(dik, false);
    ui_.frame();
  }
  void answer(Answer how) {
    switch (how) {
      case Answer::Enter:
        key(Engine::KEY_ENTER);
        break;
      case Answer::Escape:
        key(Engine::KEY_ESCAPE);
        break;
      case Answer::NoButton: {
        Engine::cTextAnimButton& no = QuestionState::instance()->getDialog()->getNoButton();
        no.clickSignal(&no);
        ui_.frame();
        break;
      }
    }
  }
  bool questionUp() const { return engine().getStateCount() == 2; }
  std::wstring question() const { return QuestionState::instance()->getDialog()->getText().getText(); }
  // The map let go and the play state's load screen up.
  bool played() const { return mapState().getMap() == nullptr && cLoadScreen::getInstance() != nullptr; }

  test::UiInputRig ui_;
  test::FakeFrameSource frames_;
  test::LevelRig level_;
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  std::unique_ptr<Engine::cSound> sound_;
  std::unique_ptr<cGameSounds> sounds_;
};

} // namespace

TEST_F(MapStateTest, AsksToContinueOnlyOnEntryFromTheMainMenuWithASave) {
  const struct {
    bool fromMainMenu, save, asks;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from the main menu " << c.fromMainMenu << ", save " << c.save);
    if (c.save) writeSave(1);
    enterMap(c.fromMainMenu);
    cMap* map = mapState().getMap();
    ASSERT_NE(nullptr, map);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(c.asks, questionUp());
    EXPECT_EQ(!c.asks, map->isEnabled());
    if (c.asks) {
      EXPECT_EQ(kContinueLevel1, question());
    }
    EXPECT_EQ(sounds_->getSound("map_music"), sounds_->getMusicSound());
    leaveMap();
    // A later entry that is no Play of the main menu (the way from a finished
    // level) never asks.
    engine().changeState(CMapState::instance());
    ui_.frame();
    EXPECT_FALSE(questionUp()) << "a later entry";
    leaveMap();
    getGameConfig().deleteSavedGame();
  }
}

TEST_F(MapStateTest, ChosenLevelAsksToStartOrToContinue) {
  const struct {
    const char* name;
    unsigned chosen;
    Answer answer;
    const wchar_t* question;
    bool played, continued, saveLeft;
    const wchar_t* askedAgain;  // choosing the same level once more, when the map stays
  } cases[] = {
      {"the saved level, yes", 1, Answer::Enter, kContinueLevel1, true, true, true, nullptr},
      {"the saved level, no", 1, Answer::NoButton, kContinueLevel1, false, false, false, L"Start level 2 (page 1)?"},
      // A reflex key keeps the player's progress: the question closes, the save stays.
      {"the saved level, Escape", 1, Answer::Escape, kContinueLevel1, false, false, true, kContinueLevel1},
      {"another level, yes", 2, Answer::Enter, kStartLevel2, true, false, false, nullptr},
      {"another level, no", 2, Answer::NoButton, kStartLevel2, false, false, true, kStartLevel2},
      {"another level, Escape", 2, Answer::Escape, kStartLevel2, false, false, true, kStartLevel2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSave(1);
    enterMap(false);
    ASSERT_FALSE(questionUp());
    ASSERT_FALSE(played());
    // As a second click on a node or Play does.
    mapState().onLevelChosen(c.chosen);
    EXPECT_EQ(static_cast<int>(c.chosen), Engine::cProfiles::getProp<int>(L"CurrentLevel"));
    ASSERT_TRUE(questionUp());
    EXPECT_EQ(c.question, question());
    EXPECT_FALSE(mapState().getMap()->isEnabled());
    answer(c.answer);
    EXPECT_FALSE(questionUp());
    EXPECT_EQ(c.played, played());
    EXPECT_EQ(c.continued, engine().getContinueGame());
    EXPECT_EQ(c.saveLeft, getGameConfig().savedGameExists());
    if (!c.played) {
      ASSERT_NE(nullptr, mapState().getMap());
      EXPECT_TRUE(mapState().getMap()->isEnabled());
      EXPECT_TRUE(mapState().getMap()->isVisible());
      mapState().onLevelChosen(c.chosen);
      EXPECT_EQ(c.askedAgain, question());
    }
    leaveMap();
    engine().setContinueGame(false);
    getGameConfig().deleteSavedGame();
  }
}

TEST_F(MapStateTest, EscapeOnTheMainMenusOfferKeepsTheSaveAndTheMap) {
  writeSave(1);
  enterMap(true);
  ASSERT_TRUE(questionUp());
  EXPECT_EQ(kContinueLevel1, question());
  answer(Answer::Escape);
  EXPECT_FALSE(questionUp());
  EXPECT_FALSE(played());
  EXPECT_FALSE(engine().getContinueGame());
  EXPECT_TRUE(getGameConfig().savedGameExists());
  ASSERT_NE(nullptr, mapState().getMap());
  EXPECT_TRUE(mapState().getMap()->isVisible());
  EXPECT_TRUE(mapState().getMap()->isEnabled());
  // The offer stands on the map: its level asks to continue, and Yes does.
  mapState().onLevelChosen(1);
  EXPECT_EQ(kContinueLevel1, question());
  answer(Answer::Enter);
  EXPECT_TRUE(played());
  EXPECT_TRUE(engine().getContinueGame());
}

// Play starts the selected level from any page: on page 1 with level 2 of
// page 2 selected, the question names the level the player cannot see.
TEST_F(MapStateTest, PlayOnAnotherPageNamesTheSelectedLevel) {
  Engine::cProfiles::setProp<int>(L"Level0", 2);
  Engine::cProfiles::setProp<int>(L"Level1", 2);
  Engine::cProfiles::setProp<int>(L"CurrentMap", 0);
  cMap::setCurrentSelectedLevel(2);
  enterMap(false);
  cMap* map = mapState().getMap();
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(0, map->getPage());
  map->getPlayButton().clickSignal(&map->getPlayButton());
  ASSERT_TRUE(questionUp());
  EXPECT_EQ(kStartLevel2, question());
  answer(Answer::Enter);
  EXPECT_TRUE(played());
  EXPECT_EQ(2, Engine::cProfiles::getProp<int>(L"CurrentLevel"));
}

TEST_F(MapStateTest, EndOfGameDialogGoesWhenTheProgramEndsOverIt) {
  // The engine's end: every state's Cleanup, then the deferred deletions.
  mapState().setGameFinished(true);
  enterMap(false);
  Engine::cPanel* panel = mapState().getEndPanel();
  ASSERT_NE(nullptr, panel);
  leaveMap();
  Engine::cView::processDeferredDeletes();
  EXPECT_FALSE(Engine::cView::isLive(panel));
  EXPECT_EQ(nullptr, mapState().getEndPanel());
  EXPECT_EQ(nullptr, mapState().getOkButton());
}

TEST_F(MapStateTest, EndOfGameDialogOnceForThePlayerWhoWon) {
  Engine::cProfiles::setProp<int>(L"CurrentMap", 0);
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 2);
  mapState().setGameFinished(true);
  enterMap(false);
  Engine::cPanel* panel = mapState().getEndPanel();
  ASSERT_NE(nullptr, panel);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(15001.0f, mapState().getOkButton()->getDeep()) << "its layout's depth, over the map";
  EXPECT_TRUE(mapState().getMap()->isVisible());
  EXPECT_FALSE(mapState().getMap()->isEnabled());
  EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"GameFinished"));
  EXPECT_FALSE(mapState().isGameFinished());
  level_.rig.startProfile(L"Ann");  // read back from the files
  EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"GameFinished"));

  mapState().getOkButton()->clickSignal(mapState().getOkButton());
  EXPECT_TRUE(CMainMenuState::instance()->getMainScreen()) << "the main menu runs";
  EXPECT_EQ(nullptr, mapState().getEndPanel());
  EXPECT_EQ(nullptr, mapState().getMap());
  EXPECT_EQ(0, Engine::cProfiles::getProp<int>(L"CurrentMap"));
  EXPECT_EQ(0, Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel"));
  ui_.frame();

  // The next visit: page 0, level 0 selected, no dialog.
  enterMap(true);
  EXPECT_EQ(nullptr, mapState().getEndPanel());
  EXPECT_TRUE(mapState().getMap()->isEnabled());
  EXPECT_EQ(0, cMap::getSelectedLevel());
  EXPECT_NE(nullptr, mapState().getMap()->getNodes(0)[0]->getEffect());
  leaveMap();

  // Ann wins the last level again: she has seen the dialog.
  mapState().setGameFinished(true);
  enterMap(false);
  EXPECT_EQ(nullptr, mapState().getEndPanel());
  leaveMap();

  // Another player in the same run: no dialog and nothing marked.
  level_.rig.startProfile(L"Bob");
  enterMap(false);
  EXPECT_EQ(nullptr, mapState().getEndPanel());
  EXPECT_EQ(0, Engine::cProfiles::getProp<int>(L"GameFinished"));
}

// OK and Escape close the end dialog alike: the dialog gone, page 0 with level 0
// selected, the main menu running with nothing over it (the key's release
// reaches no question of the menu's).
TEST_F(MapStateTest, EndOfGameDialogClosesByOkAndByEscapeAlike) {
  for (const char* how : {"OK", "Escape"}) {
    SCOPED_TRACE(how);
    level_.rig.startProfile(std::wstring(L"Player") + (how[0] == 'O' ? L"Ok" : L"Esc"));
    Engine::cProfiles::setProp<int>(L"CurrentMap", 1);
    Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 2);
    mapState().setGameFinished(true);
    enterMap(false);
    Engine::cPanel* panel = mapState().getEndPanel();
    ASSERT_NE(nullptr, panel);
    if (how[0] == 'O') {
      mapState().getOkButton()->clickSignal(mapState().getOkButton());
      ui_.frame();
    } else {
      key(Engine::KEY_ESCAPE);
    }
    EXPECT_EQ(nullptr, mapState().getEndPanel());
    EXPECT_FALSE(Engine::cView::isLive(panel));
    EXPECT_EQ(nullptr, mapState().getMap());
    EXPECT_TRUE(CMainMenuState::instance()->getMainScreen()) << "the main menu runs";
    EXPECT_EQ(1u, engine().getStateCount()) << "nothing stands over the main menu";
    EXPECT_EQ(0, Engine::cProfiles::getProp<int>(L"CurrentMap"));
    EXPECT_EQ(0, Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel"));
    EXPECT_EQ(1, Engine::cProfiles::getProp<int>(L"GameFinished"));
    leaveMap();
  }
}

// The end dialog's medallion (a gold stone in the layout) shows the map's
// picture of what the player won on every level of the game.
TEST_F(MapStateTest, EndOfGameMedallionFollowsThePlayersMedals) {
  const struct {
    const char* name;
    int results[3];
    int picture;  // index into MapLayout::pictureNames: gold, silver, completed
  } cases[] = {
      {"gold on every level", {0, 0, 0}, 0},
      {"one silver among gold", {0, 1, 0}, 1},
      {"no gold at all", {1, 2, 2}, 2},
      {"a result the game never writes", {0, 7, 0}, 2},
  };
  int player = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A player of its own for each, who has not seen the dialog yet.
    level_.rig.startProfile(L"Player" + std::to_wstring(++player));
    for (int level = 0; level < 3; ++level) {
      Engine::cProfiles::setProp<int>(L"Level" + std::to_wstring(level), c.results[level]);
    }
    mapState().setGameFinished(true);
    enterMap(false);
    ASSERT_NE(nullptr, mapState().getEndMedal());
    const auto& shown = mapState().getEndMedal()->getFrames();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(frames_.findFrame(test::MapLayout::pictureNames()[c.picture]), shown.front());
    leaveMap();
  }
}

TEST_F(MapStateTest, MainMenuButtonLeavesForTheMainMenu) {
  enterMap(false);
  auto* button = dynamic_cast<Engine::cButtonPrototype*>(mapState().getMap()->findSubView(L"MainMenuButton"));
  ASSERT_NE(nullptr, button);
  button->clickSignal(button);
  EXPECT_TRUE(CMainMenuState::instance()->getMainScreen()) << "the main menu runs";
  EXPECT_EQ(nullptr, mapState().getMap());
}
