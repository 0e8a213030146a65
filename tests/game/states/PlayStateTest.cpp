// The play state on the real state stack over small levels and the scripted
// frame loop: how Resume starts a level of each kind, Escape and the in-game
// menu, the music of the map page, the won level's way to the map, the level's
// result and the player's next level, and the clean-up.
#include "game/states/PlayState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/String.h"
#include "engine/core/StringTable.h"
#include "engine/platform/Sound.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/Form.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/TutorialTip.h"
#include "game/scene/Briefing.h"
#include "game/scene/GameSounds.h"
#include "game/scene/LevelFinishPanel.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/TooltipView.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"
#include "game/scene/ViewState.h"
#include "game/states/BriefState.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/GameMenu.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"
#include "game/states/ModalTutorState.h"
#include "host/FakeClock.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/ScopedEnv.h"
#include "support/StepTimer.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "support/game/PlayLevel.h"

namespace {

// A goal slot of the status panel as shown.
struct Slot {
  bool ready;
  std::wstring open;  // the count the slot keeps, from which it decides to flash
  bool operator==(const Slot& other) const { return ready == other.ready && open == other.open; }
};

void PrintTo(const Slot& slot, std::ostream* out) {
  *out << (slot.ready ? "ready, " : "open, ") << Engine::toNarrow(slot.open);
}

std::vector<Slot> shownSlots() {
  std::vector<Slot> shown;
  const cStatusPanel* panel = getStatusPanel();
  if (panel == nullptr) return shown;
  for (size_t i = 0; i < panel->getSlotCategories().size(); ++i) {
    Engine::cForm* slot = panel->getAimSlots()[i];
    auto* count = dynamic_cast<Engine::cText*>(slot->findSubView(L"Text"));
    shown.push_back({slot->findSubView(L"Ready")->getVisibleFlag(), count ? count->getText() : L"?"});
  }
  return shown;
}

// A state the play state is changed away to (as the in-game menu's Map button does).
class OtherState : public CGameState {
public:
  void Init() override {}
  void Cleanup() override {}
  void Pause() override {}
  void Resume() override {}
  void Update(CGameEngine&) override {}
};

// The small levels with the tutorial's text tip, which a refused save shows.
test::GameDataFiles playFiles() {
  test::GameDataFiles data = test::playLevelFiles();
  data.extra.emplace_back("UI/MiniBreafing.xml", "<Popup Enable=\"1\" ShowTime=\"3\"><Text/></Popup>");
  return data;
}

class PlayStateTest : public testing::Test {
protected:
  explicit PlayStateTest(const test::GameDataFiles& files = playFiles()) : level_(files) {
    test::errorLogText();
    test::writePlayPanel();
    sound_ = std::make_unique<Engine::cSound>();
    sounds_ = std::make_unique<cGameSounds>();
    level_.rig.startProfile(L"Ann");
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
    Engine::cProfiles::setProp<int>(L"CurrentMap", 0);
    engine().setContinueGame(false);
    engine().setCompletedLevel(-1);
    engine().setLevelPath(L"");
    // Made once per run by the first level; here once per test, over its data root.
    BriefState::instance()->Create();
    ModalTutorState::instance()->Create();
  }
  ~PlayStateTest() override {
    while (engine().getStateCount() > 0) engine().popState();
    BriefState::instance()->Destroy();
    ModalTutorState::instance()->Destroy();
    ui_.frame();
    sounds_.reset();
    sound_.reset();
  }

  static CGameEngine& engine() { return CGameEngine::instance(); }
  static CPlayState& play() { return CPlayState::instance(); }

  // Changes to the play state and runs frames until the load screen is done.
  void enter(int levelNumber) {
    Engine::cProfiles::setProp<int>(L"CurrentLevel", levelNumber);
    engine().changeState(&play());
    for (int frame = 0; frame < 20 && !play().isLevelRunning(); ++frame) ui_.frame();
    ASSERT_TRUE(play().isLevelRunning());
  }
  void key(uint8_t dik) {
    ui_.devices->key(dik, true);
    ui_.frame();
    ui_.devices->key(dik, false);
    ui_.frame();
  }
  // Leaves the running level after some play (which saves it), then continues it.
  void leaveAndContinue() {
    engine().update();
    engine().changeState(&other_);
    ASSERT_TRUE(getGameConfig().savedGameExists());
    engine().setContinueGame(true);
    engine().changeState(&play());
    for (int frame = 0; frame < 20 && !play().isLevelRunning(); ++frame) ui_.frame();
    ASSERT_TRUE(play().isLevelRunning());
  }
  bool briefingUp() const {
    cBriefing* briefing = BriefState::instance()->getView();
    return briefing != nullptr && briefing->getVisibleFlag();
  }
  static bool menuUp() {
    const auto menu = CDialogState<cGameMenu>::instance()->getDialog();
    return menu && menu->isVisible();
  }
  Engine::SoundResourcePtr music(const char* id) const { return sounds_->getSound(id); }
  void writeSave(const char* bytes, unsigned size) {
    std::unique_ptr<Engine::cReplacingFileStream> file(
        Engine::getFileSystem()->createUserFile(getGameConfig().getSavePath(), true));
    file->write(bytes, size);
    ASSERT_TRUE(file->commit());
  }

  test::UiInputRig ui_;
  test::LevelRig level_;
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  std::unique_ptr<Engine::cSound> sound_;
  std::unique_ptr<cGameSounds> sounds_;
  OtherState other_;
};

// The levels with a strings file whose line for a refused save differs from its key.
class RefusedSaveTest : public PlayStateTest {
protected:
  RefusedSaveTest() : PlayStateTest(files()) {}

  static const wchar_t* line() { return L"That save was unreadable; a fresh start."; }
  static test::GameDataFiles files() {
    test::GameDataFiles data = playFiles();
    data.extra.emplace_back(
        "sys/strings.xml",
        host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Strings>" +
                                test::stringEntry(CPlayState::SAVE_REFUSED_KEY, line()) + L"</Strings>",
                            true));
    return data;
  }
  // The texts of the tips up, in no particular order.
  static std::vector<std::wstring> tipsUp() {
    std::vector<std::wstring> texts;
    for (cMiniBriefing* tip : cMiniBriefing::getLive()) {
      if (tip->isVisible()) texts.push_back(tip->getText().getText());
    }
    return texts;
  }
  // Continues the save of the player and runs frames until the level runs.
  void continueSave() {
    engine().setContinueGame(true);
    engine().changeState(&play());
    for (int frame = 0; frame < 20 && !play().isLevelRunning(); ++frame) ui_.frame();
    ASSERT_TRUE(play().isLevelRunning());
  }

  Engine::cStringTable strings_;
};

} // namespace

TEST_F(RefusedSaveTest, RefusedSaveIsToldInOneTipWhenTheFreshLevelStarts) {
  const struct {
    const char* name;
    const char* save;  // the damaged save: its level number, then too little
    int chosen;        // "CurrentLevel" as the map's choice of the save's level left it
    bool briefing;     // the fresh level opens with its briefing first
  } cases[] = {
      {"a level with a briefing", "\0\0\0\0\5", 0, true},
      {"a level without one", "\1\0\0\0\5", 1, false},
      {"a level number beyond the levels", "old!", 0, true},
  };
  Engine::cFileSystem& files = *Engine::getFileSystem();
  const std::string path = getGameConfig().getSavePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.deleteUserCopy(path + ".bad");
    writeSave(c.save, 5);
    Engine::cProfiles::setProp<int>(L"CurrentLevel", c.chosen);
    continueSave();
    EXPECT_FALSE(files.exists(path));
    EXPECT_TRUE(files.exists(path + ".bad")) << "the refused save is kept aside";
    EXPECT_EQ(briefingUp(), c.briefing);
    if (c.briefing) {
      EXPECT_TRUE(tipsUp().empty()) << "no tip under the briefing";
      key(Engine::KEY_ESCAPE);  // ends the briefing: the level starts
    }
    EXPECT_EQ(tipsUp(), std::vector<std::wstring>{line()});
    // Once: not again when the in-game menu closes.
    key(Engine::KEY_ESCAPE);
    key(Engine::KEY_ESCAPE);
    EXPECT_EQ(tipsUp().size(), 1u);
    while (engine().getStateCount() > 0) engine().popState();
    ui_.frame();
    EXPECT_TRUE(tipsUp().empty()) << "the tip goes with its level";
  }
}

TEST_F(RefusedSaveTest, SaveReadBackAndFreshStartsTellNothing) {
  enter(0);
  key(Engine::KEY_ESCAPE);  // past the briefing
  EXPECT_TRUE(tipsUp().empty()) << "a fresh start";
  engine().update();  // some play: a level left after it is saved
  engine().changeState(&other_);
  continueSave();
  EXPECT_FALSE(briefingUp());
  EXPECT_TRUE(tipsUp().empty()) << "a save read back";
}

TEST_F(PlayStateTest, ResumeStartsEachKindOfLevelItsWay) {
  struct Case {
    const char* name;
    int level;
    const char* save;  // bytes of a save left from before; null for none
    bool continueGame;
    bool briefing;     // the briefing state is pushed and the controller waits for it
    unsigned units;    // units of the running level
  };
  const Case cases[] = {
      {"fresh with a briefing", 0, nullptr, false, true, 1},
      {"fresh without a briefing", 1, nullptr, false, false, 2},
      {"without a base", 2, nullptr, false, false, 1},
      {"refused save", 0, "old!", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.save != nullptr) writeSave(c.save, 4);
    engine().setContinueGame(c.continueGame);
    enter(c.level);
    EXPECT_FALSE(engine().getContinueGame());
    EXPECT_FALSE(play().isFreshLevel());
    ASSERT_NE(getGame(), nullptr);
    EXPECT_EQ(engine().getStateCount(), c.briefing ? 2u : 1u);
    EXPECT_EQ(briefingUp(), c.briefing);
    EXPECT_EQ(getGame()->getController().isStarted(), !c.briefing);
    EXPECT_EQ(getGame()->getUnitsByType().size(), c.units);
    if (c.briefing) {
      EXPECT_EQ(BriefState::instance()->getView()->getCurrentId(), "intro");
      key(Engine::KEY_ESCAPE);  // ends the briefing: the level starts, once
      EXPECT_EQ(engine().getStateCount(), 1u);
      EXPECT_TRUE(getGame()->getController().isStarted());
    }
    // Step 5 has run: the map page's music and Escape, which opens the menu.
    EXPECT_EQ(sounds_->getMusicSound(), music("winter_music"));
    EXPECT_FALSE(menuUp()) << "the Escape that ended the briefing opened nothing";
    key(Engine::KEY_ESCAPE);
    EXPECT_EQ(engine().getStateCount(), 2u);
    EXPECT_TRUE(menuUp());
    // The play state is paused under the menu: the menu's own Escape resumes
    // the level and no second menu opens.
    key(Engine::KEY_ESCAPE);
    EXPECT_EQ(engine().getStateCount(), 1u);
    EXPECT_FALSE(menuUp());
    while (engine().getStateCount() > 0) engine().popState();
  }
}

TEST_F(PlayStateTest, SavedLevelResumesWithoutBriefingAndARefusedOneStartsAfresh) {
  enter(0);
  key(Engine::KEY_ESCAPE);  // past the briefing
  engine().update();  // some play: a level left after it is saved
  ASSERT_GT(getGame()->getElapsed(), 0.0f);
  engine().changeState(&other_);
  ASSERT_TRUE(getGame() == nullptr);
  ASSERT_TRUE(getGameConfig().savedGameExists());

  engine().setContinueGame(true);
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 2);  // the save names its own level
  engine().changeState(&play());
  for (int frame = 0; frame < 20 && !play().isLevelRunning(); ++frame) ui_.frame();
  EXPECT_EQ(engine().getStateCount(), 1u) << "no briefing";
  EXPECT_FALSE(briefingUp());
  EXPECT_FALSE(engine().getContinueGame());
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 0);
  EXPECT_TRUE(getGame()->getController().isStarted());
  EXPECT_EQ(sounds_->getMusicSound(), music("winter_music"));
  key(Engine::KEY_ESCAPE);
  EXPECT_TRUE(menuUp());
}

TEST_F(PlayStateTest, ResumedLevelKeepsItsSaveAtHandForTheFatalReportUntilItIsLeft) {
  enter(0);
  key(Engine::KEY_ESCAPE);  // past the briefing
  engine().update();
  EXPECT_EQ(CPlayState::getResumedSave(), "") << "a fresh level came from no save";
  engine().changeState(&other_);
  Engine::cFileSystem& files = *Engine::getFileSystem();
  const std::string path = getGameConfig().getSavePath();
  auto resume = [&] {
    engine().setContinueGame(true);
    engine().changeState(&play());
    for (int frame = 0; frame < 20 && !play().isLevelRunning(); ++frame) ui_.frame();
  };
  resume();
  EXPECT_EQ(CPlayState::getResumedSave(), path);
  engine().changeState(&other_);
  EXPECT_EQ(CPlayState::getResumedSave(), "") << "what leaving wrote is a save of its own";
  CPlayState::setAsideResumedSave();
  EXPECT_TRUE(files.exists(path));

  resume();
  std::vector<uint8_t> save;
  files.readAll(path, save);
  ASSERT_FALSE(save.empty());
  CPlayState::setAsideResumedSave();
  EXPECT_FALSE(files.exists(path)) << "the next Continue would meet the same error";
  std::vector<uint8_t> aside;
  files.readAll(path + ".bad", aside);
  EXPECT_EQ(aside, save);
  EXPECT_EQ(CPlayState::getResumedSave(), "");
}

TEST_F(PlayStateTest, FreshStartOfALevelTheProfileDoesNotHaveStartsLevelZero) {
  for (int stored : {-1, 3, 1000}) {
    SCOPED_TRACE(stored);
    enter(stored);
    EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 0);
    EXPECT_TRUE(briefingUp()) << "level 0's briefing";
    while (engine().getStateCount() > 0) engine().popState();
  }
}

TEST_F(PlayStateTest, MusicFollowsTheMapPage) {
  const struct {
    int page;
    const char* music;  // null: the music playing goes on
  } cases[] = {{0, "winter_music"}, {3, "winter_music"}, {1, "town_music"}, {4, "town_music"},
               {2, "village_music"}, {5, "village_music"}, {6, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    sounds_->playMusic("brief_music", true);
    Engine::cProfiles::setProp<int>(L"CurrentMap", c.page);
    enter(1);
    EXPECT_EQ(sounds_->getMusicSound(), music(c.music != nullptr ? c.music : "brief_music"));
    engine().popState();
  }
}

TEST_F(PlayStateTest, BriefingPushedMidLevelStopsTheLevelUntilItEnds) {
  // A level that runs at once (its base names no briefing) and holds one.
  Engine::writeTextFile("Levels/n1.xml", L"<Level><Buildings><B Type=\"Base\" Position=\"200 200\"/></Buildings>"
                                         L"<BreafData><B id=\"intro\"><A type=\"3\" start=\"0\"/>"
                                         L"<A type=\"0\" start=\"5\"/></B></BreafData></Level>");
  enter(1);
  ASSERT_EQ(engine().getStateCount(), 1u);
  engine().update();
  const float before = getGame()->getElapsed();
  play().showBriefing("intro");
  EXPECT_EQ(engine().getStateCount(), 2u);
  EXPECT_TRUE(briefingUp());
  EXPECT_EQ(BriefState::instance()->getView()->getCurrentId(), "intro");
  engine().update();
  EXPECT_FLOAT_EQ(getGame()->getElapsed(), before) << "the level stands under the briefing";
  key(Engine::KEY_ESCAPE);
  EXPECT_EQ(engine().getStateCount(), 1u);
  EXPECT_FALSE(briefingUp());
  EXPECT_FALSE(menuUp()) << "the Escape that ended the briefing opened nothing";
  EXPECT_TRUE(getGame()->getController().isStarted());
  engine().update();
  EXPECT_GT(getGame()->getElapsed(), before) << "and runs again after it";
}

// A quake under way when the menu opens: the field stands on its place under
// the menu, not caught off it with a bare strip at its edge, and shakes on
// once the level runs again.
TEST_F(PlayStateTest, QuakeLeavesTheFieldOnItsPlaceWhileTheLevelIsPaused) {
  // No base: nothing falls in to start the level.
  Engine::writeTextFile("Levels/n1.xml", L"<Level><Buildings><B Type=\"House\" Position=\"300 300\"/></Buildings>"
                                         L"<Cataclysmes><C StartTime=\"0\" Duration=\"30\" RichterPoints=\"3\"/>"
                                         L"</Cataclysmes></Level>");
  enter(1);
  Game& game = *getGame();
  const Engine::cControl* background = game.getBackgroundLayer();
  ASSERT_NE(background, nullptr);
  const UnitPtr house = game.getUnitsByType().begin()->second;
  const auto fieldOff = [&] {
    return !(background->getPosition() == Engine::cVector2()) &&
           !(house->getView()->getPosition() == game.getUnitViewPosition(house));
  };
  for (int frame = 0; frame < 100 && !fieldOff(); ++frame) engine().update();
  ASSERT_TRUE(fieldOff()) << "the quake shakes the field";
  key(Engine::KEY_ESCAPE);
  ASSERT_TRUE(menuUp());
  EXPECT_EQ(background->getPosition(), Engine::cVector2());
  EXPECT_EQ(house->getView()->getPosition(), game.getUnitViewPosition(house));
  key(Engine::KEY_ESCAPE);
  ASSERT_FALSE(menuUp());
  for (int frame = 0; frame < 100 && !fieldOff(); ++frame) engine().update();
  EXPECT_TRUE(fieldOff()) << "and shakes on after the menu";
}

// The level file hides its flood barrier; once the load screen is done the
// play state sets it idle and starts it, and its view jumps to its last frame.
TEST_F(PlayStateTest, FloodBarrierIsSetIdleAndStartedWhenTheLevelHasLoaded) {
  Engine::writeTextFile("Units/BarrierFlood.xml",
                        L"<D><ViewStates><S Name=\"water\" size=\"1 1\" anim_length=\"4\" frames_count=\"4\" "
                        L"anim_columns=\"4\"/></ViewStates><UpStatesMatrix><R idle=\"water\" hidden=\"water\"/>"
                        L"</UpStatesMatrix></D>");
  Engine::writeTextFile("Levels/n2.xml", L"<Level><Buildings><B Type=\"House\" Position=\"300 300\"/>"
                                         L"<B Type=\"BarrierFlood\" Position=\"100 100\"/></Buildings></Level>");
  enter(2);
  const UnitPtr flood = getGame()->getBarrierFlood();
  ASSERT_TRUE(flood);
  EXPECT_EQ(flood->getState(), USTATE_IDLE);
  ASSERT_NE(flood->getView(), nullptr);
  EXPECT_TRUE(flood->getView()->getVisibleFlag());
  EXPECT_EQ(flood->getView()->getCurrentFrame(), 3u);
}

TEST_F(PlayStateTest, WonLevelShowsItsPanelThenLeavesForTheMapWithItsResult) {
  enter(1);
  engine().update();
  ASSERT_TRUE(getGame()->updateAims());  // nothing open: won
  getGame()->fireLevelFinished();
  EXPECT_TRUE(play().isLevelOver());
  EXPECT_FALSE(sounds_->hasMusic());
  ASSERT_EQ(engine().getStateCount(), 2u);
  auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  panel->onOk(panel->getOkButton());  // closes: the play state resumes and leaves
  ASSERT_NE(CMapState::instance()->getMap(), nullptr);
  EXPECT_TRUE(CMapState::instance()->getMap()->isVisible());
  EXPECT_EQ(sounds_->getMusicSound(), music("map_music"));
  EXPECT_EQ(engine().getStateCount(), 1u);
  EXPECT_EQ(getGame(), nullptr);
  // No frame has evaluated the medal since the level started: none.
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"Level1"), 2);
  EXPECT_EQ(engine().getCompletedLevel(), 1);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 2);
  EXPECT_FALSE(getGameConfig().savedGameExists());
}

// A level named on the command line in a per-user folder without a player runs
// without a profile store: won and closed, it goes to the map like any other,
// writes nothing and reports no error.
TEST_F(PlayStateTest, WonLevelWithoutAPlayerLeavesForTheMapWritingNothing) {
  level_.rig.stopProfile();
  const size_t errorsBefore = test::errorLogLines("ProfileID");
  engine().setLevelPath(L"Levels/n1.xml");
  enter(1);
  engine().update();
  ASSERT_TRUE(getGame()->updateAims());
  getGame()->fireLevelFinished();
  auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
  ASSERT_TRUE(panel);
  EXPECT_NO_THROW(panel->onOk(panel->getOkButton()));
  ASSERT_NE(CMapState::instance()->getMap(), nullptr);
  EXPECT_TRUE(CMapState::instance()->getMap()->isVisible());
  EXPECT_EQ(engine().getTopState(), CMapState::instance());
  EXPECT_EQ(test::errorLogLines("ProfileID"), errorsBefore);
  // The folder's files hold no result: read back into an empty registry.
  Engine::cProfiles::clearProps();
  level_.rig.startProfile(L"Ann");
  int stored = -1;
  EXPECT_FALSE(Engine::cProfiles::tryGetProp<int>(L"Level1", stored)) << stored;
  EXPECT_FALSE(getGameConfig().savedGameExists());
}

TEST_F(PlayStateTest, CleanupTakesTheSharedControlsOffTheRootViewBeforeItGoes) {
  enter(1);
  const UnitViewDescPtr description = getGame()->getBase()->getView()->getDescription();
  ASSERT_TRUE(description);
  // The composite's part hangs under the base's view while the level runs.
  const ViewState::ButtonPtr part = description->viewStates.at(L"idle")->getControl(0);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->getParent(), getGame()->getBase()->getView());
  engine().changeState(&other_);
  EXPECT_EQ(part->getParent(), nullptr);
  EXPECT_FALSE(part->getVisibleFlag());
  EXPECT_EQ(play().getView(), nullptr);
  EXPECT_EQ(getStatusPanel(), nullptr);
}

// A goal done before the level was left shows as done when it is continued,
// and only a goal done after that changes its slot (and so flashes it).
TEST_F(PlayStateTest, ContinuedLevelShowsTheGoalsDoneBeforeAsDone) {
  // Two burning houses, each the goal of its own category.
  Engine::writeTextFile("Levels/n1.xml",
                        L"<Level><Buildings><B Type=\"Base\" Position=\"200 200\"/>"
                        L"<B Type=\"House\" Position=\"300 300\" TargetType=\"4\" GoalCategory=\"x first\" InFire=\"1\"/>"
                        L"<B Type=\"House\" Position=\"500 300\" TargetType=\"4\" GoalCategory=\"y\" InFire=\"1\"/>"
                        L"</Buildings></Level>");
  auto houses = [] {
    std::vector<UnitPtr> found;
    for (const Aim& aim : getGame()->getAims()) found.push_back(aim.Unit.lock());
    return found;
  };

  enter(1);
  ASSERT_EQ(houses().size(), 2u);
  houses()[0]->setBurning(false);  // the first fire is out
  EXPECT_FALSE(getGame()->updateAims());
  ASSERT_EQ(shownSlots().size(), 2u);
  EXPECT_TRUE(shownSlots()[0].ready);
  ASSERT_NO_FATAL_FAILURE(leaveAndContinue());
  std::vector<Slot> shown = shownSlots();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].ready) << "the fire put out before is shown as out";
  EXPECT_EQ(shown[0].open, L"0");
  EXPECT_FALSE(shown[1].ready);
  EXPECT_EQ(shown[1].open, L"1");
  EXPECT_EQ(getGame()->getAims()[0].Done, true);
  EXPECT_FALSE(briefingUp());

  // The second fire goes out: only its slot changes.
  ASSERT_EQ(houses().size(), 2u);
  houses()[1]->setBurning(false);
  EXPECT_TRUE(getGame()->updateAims());
  shown = shownSlots();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].open, L"0") << "the first slot did not change again";
  EXPECT_TRUE(shown[1].ready);
  EXPECT_EQ(shown[1].open, L"0");
}

// Goals whose units went before the level was left (cleared barriers, a
// quest's unit without cells) keep their slots, done, when it is continued:
// slots of such goals only, and one shared with a goal still open; the aims
// are those of the level left.
TEST_F(PlayStateTest, ContinuedLevelKeepsTheSlotsOfGoalsWhoseUnitsWent) {
  Engine::writeTextFile("Levels/n1.xml",
                        L"<Level><Buildings><B Type=\"Base\" Position=\"200 200\"/>"
                        L"<B Type=\"FakeFireBarrier\" Position=\"300 300\" TargetType=\"2\" GoalCategory=\"way\">"
                        L"<FreeCells><C Pos=\"5 5\"/></FreeCells></B>"
                        L"<B Type=\"House\" Position=\"600 300\" TargetType=\"4\" GoalCategory=\"way\" InFire=\"1\"/>"
                        L"<B Type=\"Mill\" Position=\"700 300\" TargetType=\"3\" GoalCategory=\"pup\"/>"
                        L"<B Type=\"FakeFireBarrier\" Position=\"400 300\" TargetType=\"2\" GoalCategory=\"rocks\">"
                        L"<FreeCells><C Pos=\"6 5\"/></FreeCells></B>"
                        L"<B Type=\"FakeFireBarrier\" Position=\"500 300\" TargetType=\"2\" GoalCategory=\"way\">"
                        L"<FreeCells><C Pos=\"7 5\"/></FreeCells></B>"
                        L"</Buildings></Level>");
  auto aims = [] {
    std::vector<std::tuple<int32_t, int32_t, std::string, bool>> seen;
    for (const Aim& aim : getGame()->getAims()) seen.emplace_back(aim.Type, aim.UnitTypeId, aim.GoalCategory, aim.Done);
    return seen;
  };
  auto barrier = [](size_t n) {
    const UnitPtr unit = getGame()->getAims()[n].Unit.lock();
    EXPECT_TRUE(unit && unit->isKind(L"barrier"));
    return unit;
  };

  enter(1);
  ASSERT_EQ(getGame()->getAims().size(), 5u);
  // The aims go by unit type: the house's fire, the mill's quest, then the
  // barriers in the file's order.
  getGame()->getAims()[1].Unit.lock()->disappear();
  barrier(2)->disappear();  // the first of "way"
  barrier(3)->disappear();  // the only one of "rocks"
  EXPECT_FALSE(getGame()->updateAims());
  // The slots go by category: "pup", "rocks", "way" (a barrier and the fire open).
  const std::vector<Slot> left = {{true, L"0"}, {true, L"0"}, {false, L"2"}};
  ASSERT_EQ(shownSlots(), left);
  const auto leftAims = aims();
  ASSERT_NO_FATAL_FAILURE(leaveAndContinue());
  EXPECT_EQ(shownSlots(), left) << "every slot shows what it showed when the level was left";
  ASSERT_EQ(aims(), leftAims);
  EXPECT_FALSE(briefingUp());

  // The goals still open are all that is left to win.
  barrier(4)->disappear();
  getGame()->getAims()[0].Unit.lock()->setBurning(false);
  EXPECT_TRUE(getGame()->updateAims());
}

TEST_F(PlayStateTest, RestartInOneFrameBuildsANewStatusPanel) {
  enter(1);
  const cStatusPanel* first = getStatusPanel();
  ASSERT_NE(first, nullptr);
  engine().changeState(&play());  // Cleanup and Init of the same state
  EXPECT_NO_THROW(for (int frame = 0; frame < 20 && !play().isLevelRunning(); ++frame) ui_.frame());
  EXPECT_TRUE(play().isLevelRunning());
  EXPECT_NE(getStatusPanel(), nullptr);
}

// The tutorial and the tooltip manager serve level after level: a level left
// with its base held, a pointer tip standing, a tip held for its end and a
// refusal's answer up hands the next level nothing of it.
TEST_F(PlayStateTest, TipsStartEveryLevelAsTheFirstFoundThem) {
  TooltipManager& tooltips = *TooltipManager::instance();
  cTutorial& tutorial = cTutorial::instance();
  // What the tips show and hold as a level starts.
  const auto looked = [&] {
    std::string seen;
    for (int i = 0; i < TooltipManager::TIP_COUNT; ++i) {
      if (tooltips.getTip(static_cast<TooltipManager::Tip>(i))->getVisibleFlag()) seen += "tip " + std::to_string(i) + "; ";
    }
    if (tooltips.getTooltipText()->getVisibleFlag()) seen += "text line; ";
    if (tooltips.getHoveredUnit()) seen += "held unit; ";
    if (tooltips.getSelectedUnit() || tooltips.getHighlight() != nullptr) seen += "highlight; ";
    if (tooltips.getActiveTip() != nullptr) seen += "active tip; ";
    if (tooltips.getSoundTimer() > 0.0f) seen += "sound due; ";
    if (tooltips.getProblemTimer() > 0.0f) seen += "refusal timed; ";
    if (tutorial.getTipUnit() || tutorial.getTipView().getVisibleFlag()) seen += "pointer tip; ";
    if (tutorial.isBlocking()) seen += "blocking; ";
    if (!tutorial.getHeldTips().empty()) seen += "held tips; ";
    return seen;
  };
  std::vector<std::string> starts;
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE("level " + std::to_string(use + 1));
    enter(1);
    starts.push_back(looked());
    const UnitPtr base = getGame()->getBase();
    cUnitView* view = base->getView();
    view->pressSignal(view);
    TutorialTip pointer(base), held(base);
    pointer.tipType = 2;
    pointer.eventType = 4;
    held.eventType = 1;
    ASSERT_TRUE(tutorial.showTip(&pointer));
    EXPECT_FALSE(tutorial.showTip(&held)) << "held for the pointer tip's end";
    tooltips.showProblemTip(base, 2);
    ASSERT_EQ(looked(), "tip 6; held unit; active tip; sound due; refusal timed; pointer tip; blocking; held tips; ");
    engine().changeState(&other_);
  }
  EXPECT_EQ(starts[0], "");
  EXPECT_EQ(starts[1], starts[0]);
}

// --- results ---------------------------------------------------------------------

namespace {

// The result of a won level over a level of the rig and a status panel whose
// medal follows the level's clock (gold until 60 s, silver until 120 s).
class LevelResultTest : public testing::Test {
protected:
  LevelResultTest() : level_(test::playLevelFiles()) {
    test::errorLogText();
    test::writePlayPanel();
    panel_ = std::make_unique<cStatusPanel>(level_.levelView);
    level_.rig.startProfile(L"Ann");
    engine().setCompletedLevel(-1);
  }
  ~LevelResultTest() override { panel_.reset(); }

  static CGameEngine& engine() { return CGameEngine::instance(); }
  // A fresh level played for that long.
  void playFor(float seconds) {
    Game& game = level_.start();
    timer_.step = seconds;
    game.update();
    panel_->updateMedal();
  }

  test::LevelRig level_;
  host::FakeClock clock_;
  test::StepTimer timer_{clock_, 0.0f};
  std::unique_ptr<cStatusPanel> panel_;
};

} // namespace

TEST_F(LevelResultTest, BestResultIsKeptAndAFirstWinIsTold) {
  const struct {
    const char* name;
    int stored;    // -1: none
    float played;  // the medal: 10 gold, 100 silver, 200 none
    int result;
    int completed;
  } cases[] = {
      {"first win without medal", -1, 200.0f, 2, 1},
      {"silver then gold", 1, 10.0f, 0, -1},
      {"gold then silver", 0, 100.0f, 0, -1},
      {"silver again", 1, 100.0f, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::cProfiles::clearProps();
    engine().setCompletedLevel(-1);
    if (c.stored >= 0) Engine::cProfiles::setProp<int>(L"Level1", c.stored);
    playFor(c.played);
    CPlayState::instance().saveLevelResult(1);
    EXPECT_EQ(Engine::cProfiles::getProp<int>(L"Level1"), c.result);
    EXPECT_EQ(engine().getCompletedLevel(), c.completed);
  }
}

TEST_F(LevelResultTest, AdvancingMovesOnOrFlagsTheGameFinished) {
  cTutorial& tutorial = cTutorial::instance();
  // Not the last level: the next one, saved; the tutorial is left to the
  // Cleanup that leaves the level, which resets it once for every way out.
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  tutorial.update(1.0f);
  CPlayState::instance().advanceLevel(1);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 2);
  EXPECT_FALSE(CMapState::instance()->isGameFinished());
  EXPECT_FLOAT_EQ(tutorial.getTime(), 1.0f);
  level_.rig.startProfile(L"Ann");  // read back from the files
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 2);

  // The last level won before the others: the level stays, nothing finished.
  Engine::cProfiles::setProp<int>(L"Level2", 1);
  CPlayState::instance().advanceLevel(2);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 2);
  EXPECT_FALSE(CMapState::instance()->isGameFinished());

  // The game is finished when every level is won, whichever comes last.
  Engine::cProfiles::setProp<int>(L"Level1", 0);
  Engine::cProfiles::setProp<int>(L"Level0", 2);
  CPlayState::instance().advanceLevel(0);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 1);
  EXPECT_TRUE(CMapState::instance()->isGameFinished());

  // Without a profile store nothing is written.
  level_.rig.stopProfile();  // its last save holds level 1
  EXPECT_NO_THROW(CPlayState::instance().advanceLevel(1));
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 2);
  level_.rig.startProfile(L"Ann");
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentLevel"), 1) << "the file still holds the last save";
}
