// Every way into a level against every way out, on the real state stack over
// three small levels on a one-page map: which file is played, what the
// player's profile and save hold afterwards (and the finish panel's line for a
// result not kept), and what the next map choice, its
// Restart and its Continue play. A way in is one row of wayIns(), a way out one
// of wayOuts(); every pair is walked.
#include "game/states/PlayedLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/Sound.h"
#include "engine/ui/TextAnimButton.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/Briefing.h"
#include "game/scene/GameSounds.h"
#include "game/scene/LevelFinishPanel.h"
#include "game/states/BriefState.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/GameEntry.h"
#include "game/states/GameMenu.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/MainMenuState.h"
#include "game/states/Map.h"
#include "game/states/MainMenuState.h"
#include "game/states/MapState.h"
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
using MenuState = CDialogState<cGameMenu>;

constexpr int kLevels = 3;

test::GameDataFiles walkFiles() {
  test::GameDataFiles data = test::playLevelFiles();
  // Beside the map's three levels: a numbered test level beyond the map and a file of another name.
  const char* const plain = "<Level><Buildings><B Type=\"Base\" Position=\"200 200\"/></Buildings></Level>";
  data.extra.emplace_back("Levels/n3.xml", plain);
  data.extra.emplace_back("Levels/custom.xml", plain);
  // Level 0 is won with a medal, whose effects the finish panel shows.
  for (const char* effect : {"Effects/BonusEffect.xml", "Effects/BonusEffectGold.xml"}) {
    data.extra.emplace_back(effect, "<Pyro pyro_file=\"Effects/fx/spark.ptfx\"/>");
  }
  // The main menu asks a folder without a player for one.
  data.extra.emplace_back("MainMenu/FirstUser.xml", "<FirstUser Visible=\"1\" Enable=\"1\"/>");
  return data;
}

// What the player has before a way in: results by level (-1 none) and a save
// of a level left unfinished (-1 none); no player at all when absent.
struct Progress {
  std::vector<int> results;
  int save = -1;
  bool player = true;
};

// What a way in plays: the file, and whether the player's store records it.
struct Played {
  std::wstring file;
  int number;  // -1: none of the map's levels
  bool recorded;
  // The finish panel's line for a level not recorded (the string table's key).
  const wchar_t* notKept = nullptr;
};

// The profile and the save as a player would find them.
struct Outcome {
  std::vector<int> results;
  int currentLevel = 0;
  int selected = 0;
  bool gameFinished = false;  // the end-of-game dialog came up
  int save = -1;              // its level number; -1 for none
  bool operator==(const Outcome& o) const {
    return results == o.results && currentLevel == o.currentLevel && selected == o.selected &&
           gameFinished == o.gameFinished && save == o.save;
  }
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "results";
  for (int r : o.results) *out << " " << r;
  *out << ", CurrentLevel " << o.currentLevel << ", selected " << o.selected << ", finished " << o.gameFinished
       << ", save " << o.save;
}

// The ways in and out below drive it through its steps.
class PlayedLevelTest : public testing::Test {
public:
  explicit PlayedLevelTest(const test::GameDataFiles& files = walkFiles()) : level_(files) {
    test::writePlayPanel();
    sound_ = std::make_unique<Engine::cSound>();
    sounds_ = std::make_unique<cGameSounds>();
    for (const char* name : test::MapLayout::pictureNames()) frames_.add(name);
    BriefState::instance()->Create();
    ModalTutorState::instance()->Create();
  }
  ~PlayedLevelTest() override {
    endRun();
    BriefState::instance()->Destroy();
    ModalTutorState::instance()->Destroy();
    // What the engine holds for the next test, as it starts.
    engine().resetCrossState();
    cPlayedLevel::instance().reset();
    ui_.frame();
    sounds_.reset();
    sound_.reset();
  }

  static CGameEngine& engine() { return CGameEngine::instance(); }
  static CPlayState& play() { return CPlayState::instance(); }
  static CMapState& mapState() { return *CMapState::instance(); }

  // --- runs and players ---

  // What a new run starts with.
  void newRun() {
    cPlayedLevel::instance().reset();
    mapState().setGameFinished(false);
    engine().resetCrossState();
  }
  // The program's end as SIGTERM brings it: every state's Cleanup from the top.
  void endRun() {
    while (engine().getStateCount() > 0) engine().popState();
    ui_.frame();
  }
  // A player of their own for each walk, with progress; the save made by
  // playing its level and leaving it.
  void startPlayer(const Progress& progress) {
    newRun();
    Engine::cProfiles::clearProps();
    level_.rig.startProfile(L"P" + std::to_wstring(++players_));
    for (int i = 0; i < kLevels; ++i) {
      if (progress.results[i] >= 0) Engine::cProfiles::setProp<int>(L"Level" + std::to_wstring(i), progress.results[i]);
    }
    Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 0);
    if (progress.save >= 0) {
      chooseOnMap(progress.save);
      answer(true);
      runLevel();
      leaveBy(&cGameMenu::onMap);
      ASSERT_EQ(getGameConfig().getSavedLevel(), progress.save);
      endRun();
    }
    Engine::getProfiles()->saveAll();
    if (!progress.player) {
      level_.rig.stopProfile();
      Engine::getFileSystem()->deleteUserCopy(Engine::cProfiles::getProfilesFolder() + "profiles.xml");
    }
    newRun();
  }
  // A second run of the program: the store read back from the files.
  void restartProgram() {
    newRun();
    if (Engine::getProfiles() == nullptr) return;
    // The store's end writes it and empties the registry, as the program's end does.
    const std::wstring user = Engine::getProfiles()->getCurrentUser();
    level_.rig.startProfile(user);
  }

  // --- the states ---

  void key(uint8_t dik) {
    ui_.devices->key(dik, true);
    ui_.frame();
    ui_.devices->key(dik, false);
    ui_.frame();
  }
  bool questionUp() const {
    return engine().getTopState() == QuestionState::instance() && QuestionState::instance()->getDialog()->isVisible();
  }
  void answer(bool yes) {
    ASSERT_TRUE(questionUp());
    const cYesNoPanel& panel = *QuestionState::instance()->getDialog();
    Engine::cTextAnimButton& button = yes ? panel.getYesButton() : panel.getNoButton();
    button.clickSignal(&button);
    ui_.frame();
  }
  void enterMap(bool fromMainMenu) {
    engine().setFromMainMenu(fromMainMenu);
    engine().changeState(CMapState::instance());
    ui_.frame();
  }
  void chooseOnMap(int level) {
    if (engine().getTopState() != CMapState::instance()) enterMap(false);
    ASSERT_NE(mapState().getMap(), nullptr);
    mapState().onLevelChosen(static_cast<unsigned>(level));
  }
  // The level's load screen passed, its briefing ended, some play: the file
  // played is noted, and a level left now is saved.
  void runLevel() {
    for (int frame = 0; frame < 30 && !(play().isLevelRunning() && getGame() != nullptr); ++frame) ui_.frame();
    ASSERT_TRUE(play().isLevelRunning());
    ASSERT_NE(getGame(), nullptr);
    played_ = getGame()->getLevelPath();
    const cBriefing* briefing = BriefState::instance()->getView();
    if (briefing != nullptr && briefing->getVisibleFlag()) key(Engine::KEY_ESCAPE);
    ASSERT_EQ(engine().getTopState(), &play());
    engine().update();
    ASSERT_GT(getGame()->getElapsed(), 0.0f);
  }
  // The in-game menu's button, and Yes to its question.
  void leaveBy(void (cGameMenu::*button)()) {
    play().onMenuButton();
    ((*MenuState::instance()->getDialog()).*button)();
    answer(true);
  }
  void win() {
    ASSERT_TRUE(getGame()->updateAims());
    getGame()->fireLevelFinished();
    auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getNotKeptText()->getVisibleFlag(), notKept_ != nullptr);
    EXPECT_EQ(panel->getNotKeptText()->getText(), notKept_ != nullptr ? notKept_ : L"");
    panel->onOk(panel->getOkButton());
    ui_.frame();
  }

  Outcome outcome() const {
    Outcome o;
    for (int i = 0; i < kLevels; ++i) {
      int result = -1;
      Engine::cProfiles::tryGetProp<int>((L"Level" + std::to_wstring(i)).c_str(), result);
      o.results.push_back(result);
    }
    o.currentLevel = Engine::cProfiles::getProp<int>(L"CurrentLevel");
    o.selected = Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel");
    o.gameFinished = mapState().getEndPanel() != nullptr;
    o.save = getGameConfig().savedGameExists() ? getGameConfig().getSavedLevel() : -1;
    return o;
  }

  test::UiInputRig ui_;
  test::FakeFrameSource frames_;
  test::LevelRig level_;
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  std::unique_ptr<Engine::cSound> sound_;
  std::unique_ptr<cGameSounds> sounds_;
  int players_ = 0;
  std::wstring played_;
  // What the finish panel of the level in play says of its result.
  const wchar_t* notKept_ = nullptr;
};

// A way into a level: the player's progress before, how they come in, and
// what that plays.
struct WayIn {
  const char* name;
  Progress progress;
  std::function<void(PlayedLevelTest&)> enter;
  Played played;
};

// A way out of the level, with how it leaves the profile for a level the
// store records (before: the outcome before the way in).
struct WayOut {
  const char* name;
  std::function<void(PlayedLevelTest&)> leave;
  std::function<Outcome(const Outcome& before, const Played& played)> recorded;
};

} // namespace

// The walks, one per pair of a way in and a way out.
class PlayedLevelWalk : public PlayedLevelTest {
protected:
  void commandLine(const std::wstring& relative) {
    startFromCommandLine(Engine::getFileSystem()->getRoot() + relative, &play());
  }
  std::vector<WayIn> wayIns();
  std::vector<WayOut> wayOuts();
  void walk(const WayIn& in, const WayOut& out);
  // The next map choice (level 0), its Restart and, after Menu -> Map, its Continue.
  void checkNextStarts();
};

std::vector<WayIn> PlayedLevelWalk::wayIns() {
  // Level 0 won with silver: level 1 open, level 2 locked.
  const std::vector<int> firstWon{1, -1, -1};
  const auto map = [](int level) {
    return [level](PlayedLevelTest& t) {
      t.chooseOnMap(level);
      t.answer(true);
    };
  };
  const auto line = [](const wchar_t* relative) {
    return [relative](PlayedLevelTest& t) { static_cast<PlayedLevelWalk&>(t).commandLine(relative); };
  };
  return {
      {"map choice", {firstWon}, map(1), {L"Levels/n1.xml", 1, true}},
      {"map choice of the last level, the first not won", {{-1, 0, -1}}, map(2), {L"Levels/n2.xml", 2, true}},
      {"map choice of the last level, every other won", {{0, 0, -1}}, map(2), {L"Levels/n2.xml", 2, true}},
      {"continue, yes", {firstWon, 1}, map(1), {L"Levels/n1.xml", 1, true}},
      {"continue, no, then start",
       {firstWon, 1},
       [](PlayedLevelTest& t) {
         t.chooseOnMap(1);
         t.answer(false);
         EXPECT_FALSE(getGameConfig().savedGameExists());
         t.chooseOnMap(1);
         t.answer(true);
       },
       {L"Levels/n1.xml", 1, true}},
      {"continue, Escape, then yes",
       {firstWon, 1},
       [](PlayedLevelTest& t) {
         t.chooseOnMap(1);
         t.key(Engine::KEY_ESCAPE);
         EXPECT_FALSE(t.questionUp());
         EXPECT_EQ(t.engine().getTopState(), CMapState::instance()) << "the map stays";
         EXPECT_TRUE(getGameConfig().savedGameExists()) << "Escape keeps the save";
         t.chooseOnMap(1);
         t.answer(true);
       },
       {L"Levels/n1.xml", 1, true}},
      {"the main menu's offer, Escape, then the map's continue",
       {firstWon, 1},
       [](PlayedLevelTest& t) {
         t.enterMap(true);
         t.key(Engine::KEY_ESCAPE);
         EXPECT_FALSE(t.questionUp());
         EXPECT_TRUE(getGameConfig().savedGameExists()) << "Escape keeps the save";
         t.chooseOnMap(1);
         t.answer(true);
       },
       {L"Levels/n1.xml", 1, true}},
      {"the main menu's offer",
       {firstWon, 1},
       [](PlayedLevelTest& t) {
         t.enterMap(true);
         t.answer(true);
       },
       {L"Levels/n1.xml", 1, true}},
      {"restart",
       {firstWon},
       [](PlayedLevelTest& t) {
         t.chooseOnMap(1);
         t.answer(true);
         t.runLevel();
         t.leaveBy(&cGameMenu::onRestart);
       },
       {L"Levels/n1.xml", 1, true}},
      {"command line, a level reached", {firstWon}, line(L"Levels/n1.xml"), {L"levels/n1.xml", 1, true}},
      {"command line, a level not reached", {firstWon}, line(L"Levels/n2.xml"),
       {L"levels/n2.xml", 2, false, L"Result not kept: level locked"}},
      {"command line, a level with a save", {firstWon, 1}, line(L"Levels/n1.xml"),
       {L"levels/n1.xml", 1, false, L"Result not kept: saved game"}},
      {"command line, a level with a save of another", {firstWon, 0}, line(L"Levels/n1.xml"),
       {L"levels/n1.xml", 1, false, L"Result not kept: saved game"}},
      {"command line, no player", {firstWon, -1, false}, line(L"Levels/n1.xml"),
       {L"levels/n1.xml", 1, false, L"Result not kept: no player"}},
      {"command line, a number beyond the map", {firstWon}, line(L"Levels/n3.xml"),
       {L"levels/n3.xml", -1, false, L"Result not kept: not a map level"}},
      {"command line, another file", {firstWon}, line(L"Levels/custom.xml"),
       {L"levels/custom.xml", -1, false, L"Result not kept: not a map level"}},
      {"command line, a file not there", {firstWon}, line(L"Levels/zz.xml"),
       {L"Levels/n0.xml", 0, false, L"Result not kept: level not found"}},
      {"command line, a file outside the data folder", {firstWon},
       [](PlayedLevelTest&) { startFromCommandLine(L"/tmp/Levels/N1.XML", &play()); },
       {L"Levels/n0.xml", 0, false, L"Result not kept: level outside data"}},
      // The map after it has no player either: its level is kept for no one.
      {"command line, no player, then the map's level",
       {firstWon, -1, false},
       [](PlayedLevelTest& t) {
         static_cast<PlayedLevelWalk&>(t).commandLine(L"Levels/n1.xml");
         t.runLevel();
         t.win();
         ASSERT_EQ(t.engine().getTopState(), CMapState::instance()) << "the nameless map";
         t.chooseOnMap(0);
         t.answer(true);
       },
       {L"Levels/n0.xml", 0, false, L"Result not kept: no player"}},
  };
}

std::vector<WayOut> PlayedLevelWalk::wayOuts() {
  // Left unfinished: saved under the number of the field played.
  const auto saved = [](const Outcome& before, const Played& played) {
    Outcome o = before;
    o.currentLevel = played.number;
    o.save = played.number;
    return o;
  };
  return {
      {"win and OK", [](PlayedLevelTest& t) { t.win(); },
       [](const Outcome& before, const Played& played) {
         Outcome o = before;
         const int n = played.number;
         // Won without a medal: 2, unless a better one is there.
         o.results[n] = o.results[n] < 0 ? 2 : std::min(o.results[n], 2);
         o.currentLevel = std::min(n + 1, kLevels - 1);
         o.selected = std::min(n + 1, kLevels - 1);
         o.gameFinished = o.results[0] >= 0 && o.results[1] >= 0 && o.results[2] >= 0;
         o.save = -1;
         return o;
       }},
      {"menu, map", [](PlayedLevelTest& t) { t.leaveBy(&cGameMenu::onMap); }, saved},
      {"menu, main menu", [](PlayedLevelTest& t) { t.leaveBy(&cGameMenu::onMainMenu); }, saved},
      {"SIGTERM", [](PlayedLevelTest& t) { t.endRun(); }, saved},
      // What the display-loss handler runs before the process ends; the next
      // run reads the player's files back.
      {"a lost display",
       [](PlayedLevelTest& t) {
         const Engine::cProfiles* store = Engine::getProfiles();
         const std::wstring user = store != nullptr ? store->getCurrentUser() : std::wstring();
         t.engine().leaveWithoutDisplay();
         ASSERT_EQ(Engine::getProfiles(), nullptr) << "the store closed";
         CGameEngine::setTearingDown(false);
         if (store == nullptr) return;
         t.level_.rig.forgetProfile();
         t.level_.rig.startProfile(user);
       },
       saved},
      // The attempt given up keeps no save, even when the program ends before
      // the new one's clock moves.
      {"menu, restart, then SIGTERM",
       [](PlayedLevelTest& t) {
         t.leaveBy(&cGameMenu::onRestart);
         t.endRun();
       },
       [](const Outcome& before, const Played& played) {
         Outcome o = before;
         o.currentLevel = played.number;
         o.save = -1;
         return o;
       }},
  };
}

void PlayedLevelWalk::walk(const WayIn& in, const WayOut& out) {
  startPlayer(in.progress);
  const bool player = Engine::getProfiles() != nullptr;
  const Outcome before = player ? outcome() : Outcome();
  notKept_ = in.played.notKept;
  in.enter(*this);
  runLevel();
  EXPECT_EQ(Engine::toNarrow(played_), Engine::toNarrow(in.played.file)) << "the file played";
  EXPECT_EQ(getGame()->getLevelNumber(), in.played.number);
  out.leave(*this);
  if (engine().getStateCount() == 0) restartProgram();
  if (!player) {
    EXPECT_EQ(Engine::getProfiles(), nullptr);
    return;
  }
  const Outcome expected = in.played.recorded ? out.recorded(before, in.played) : before;
  EXPECT_EQ(outcome(), expected);
}

void PlayedLevelWalk::checkNextStarts() {
  if (Engine::getProfiles() == nullptr) return;
  endRun();
  if (mapState().isGameFinished()) mapState().setGameFinished(false);
  chooseOnMap(0);
  answer(true);
  runLevel();
  EXPECT_EQ(Engine::toNarrow(played_), "Levels/n0.xml") << "the next map choice";
  leaveBy(&cGameMenu::onRestart);
  runLevel();
  EXPECT_EQ(Engine::toNarrow(played_), "Levels/n0.xml") << "its Restart";
  leaveBy(&cGameMenu::onMap);
  EXPECT_EQ(getGameConfig().getSavedLevel(), 0);
  chooseOnMap(0);
  EXPECT_TRUE(questionUp());
  answer(true);
  runLevel();
  EXPECT_EQ(Engine::toNarrow(played_), "Levels/n0.xml") << "its Continue";
  EXPECT_EQ(getGame()->getLevelNumber(), 0);
  endRun();
}

TEST_F(PlayedLevelWalk, EveryWayInAgainstEveryWayOutKeepsTheProgressTrue) {
  for (const WayIn& in : wayIns()) {
    for (const WayOut& out : wayOuts()) {
      SCOPED_TRACE(std::string(in.name) + " / " + out.name);
      walk(in, out);
      checkNextStarts();
      endRun();
      if (HasFatalFailure()) return;
    }
  }
}

// After a level from the command line the map is the player's, its ring on
// the level after the one played, and "Play now" starts no locked level.
TEST_F(PlayedLevelWalk, MapAfterACommandLineLevelFollowsTheLevelPlayed) {
  startPlayer({{1, -1, -1}});
  commandLine(L"Levels/n1.xml");
  runLevel();
  win();
  ASSERT_EQ(engine().getTopState(), CMapState::instance());
  ASSERT_NE(mapState().getMap(), nullptr);
  EXPECT_EQ(cMap::getSelectedLevel(), 2) << "the level after the one played";
  // Level 1's result gone (as an older profile may lack it): level 2 is
  // locked, and Play now on it starts nothing.
  Engine::cProfiles::setProp<int>(L"Level1", -1);
  mapState().getMap()->onPlay();
  EXPECT_FALSE(questionUp());
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 1);
  mapState().getMap()->onPlay();
  EXPECT_TRUE(questionUp());
}

namespace {

// The walk's data over a map of two pages: levels 0 and 1 on the first, level 2 on the second.
test::GameDataFiles twoPageFiles() {
  test::GameDataFiles data = walkFiles();
  test::MapLayout map;
  map.nodes = {{2, 1, 0, 0, 0, 0}};
  for (const auto& file : map.files()) {
    const auto same = std::find_if(data.extra.begin(), data.extra.end(),
                                   [&file](const auto& entry) { return entry.first == file.first; });
    if (same != data.extra.end()) {
      *same = file;
    } else {
      data.extra.push_back(file);
    }
  }
  return data;
}

} // namespace

// The map as a player finds it after a level named on the command line, on
// its first visit of the run and again through the main menu's Play.
class MapVisitsAfterACommandLineLevel : public PlayedLevelTest {
public:
  MapVisitsAfterACommandLineLevel() : PlayedLevelTest(twoPageFiles()) {}

  // The page shown, the level whose node carries the selection's effect on it
  // (-1 for none) and the selection stored.
  struct Seen {
    int page;
    int ringed;
    int selected;
    bool question;
    bool operator==(const Seen& o) const {
      return page == o.page && ringed == o.ringed && selected == o.selected && question == o.question;
    }
  };
  Seen seen() const {
    const cMap* map = mapState().getMap();
    if (map == nullptr) return {-1, -1, -1, questionUp()};
    Seen s{map->getPage(), -1, cMap::getSelectedLevel(), questionUp()};
    for (const cLevelNodeButton* node : map->getNodes(s.page)) {
      if (node->getEffect() != nullptr && node->getVisibleFlag()) s.ringed = static_cast<int>(node->getLevelIndex());
    }
    return s;
  }
};

void PrintTo(const MapVisitsAfterACommandLineLevel::Seen& s, std::ostream* out) {
  *out << "page " << s.page << ", ring on " << s.ringed << ", selected " << s.selected << ", question "
       << s.question;
}

TEST_F(MapVisitsAfterACommandLineLevel, OpenOnTheSelectedLevelsPageAndAskOnlyWhenAsked) {
  const struct {
    const char* name;
    Progress progress;
    const wchar_t* file;
    Seen first;   // after the finish panel's OK
    Seen second;  // main menu, then its Play
    const wchar_t* notKept;  // the finish panel's line, when the result is not kept
  } cases[] = {
      // First in the process: no map has been built before the win.
      {"a win whose next level is on page 2", {{1, -1, -1}}, L"Levels/n1.xml", {1, 2, 2, false}, {1, 2, 2, false},
       nullptr},
      {"a win on page 1", {{-1, -1, -1}}, L"Levels/n0.xml", {0, 1, 1, false}, {0, 1, 1, false}, nullptr},
      // Not kept for the player: the map is as they left it, and their save
      // is offered only by the main menu's Play.
      {"a level played beside a save", {{1, -1, -1}, 0}, L"Levels/n1.xml", {0, 0, 0, false}, {0, 0, 0, true},
       L"Result not kept: saved game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notKept_ = c.notKept;
    startPlayer(c.progress);
    startFromCommandLine(Engine::getFileSystem()->getRoot() + c.file, &play());
    runLevel();
    win();
    ASSERT_TRUE(engine().hasState(CMapState::instance()));
    EXPECT_EQ(seen(), c.first);
    if (questionUp()) key(Engine::KEY_ESCAPE);
    mapState().onMainMenu();
    ui_.frame();
    ASSERT_EQ(engine().getTopState(), CMainMenuState::instance());
    CMainMenuState::instance()->onPlay();
    ui_.frame();
    EXPECT_EQ(seen(), c.second);
    endRun();
  }
}

// A profile an older build wrote: the end-of-game mark it left after the last
// level was won before another is no end seen, and the real end shows it.
TEST_F(PlayedLevelWalk, TheEndComesWhenEveryLevelHasAResult) {
  startPlayer({{0, -1, 0}});
  Engine::cProfiles::setProp<int>(L"GameFinished", 1);
  chooseOnMap(1);
  answer(true);
  runLevel();
  win();
  ASSERT_EQ(engine().getTopState(), CMapState::instance());
  EXPECT_NE(mapState().getEndPanel(), nullptr);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"GameFinished"), 1);
}

// Escape on the finish panel of the game's last level closes the panel only:
// the end-of-game dialog that follows stays up until its own OK or Escape.
TEST_F(PlayedLevelWalk, EscapeOnTheLastFinishPanelLeavesTheEndDialogUp) {
  startPlayer({{0, 0, -1}});
  chooseOnMap(2);
  answer(true);
  runLevel();
  ASSERT_TRUE(getGame()->updateAims());
  getGame()->fireLevelFinished();
  ASSERT_TRUE(CDialogState<cLevelFinishPanel>::instance()->getDialog());
  key(Engine::KEY_ESCAPE);
  ui_.frame();
  ASSERT_EQ(engine().getTopState(), CMapState::instance());
  ASSERT_NE(mapState().getEndPanel(), nullptr) << "the end-of-game dialog is up";
  key(Engine::KEY_ESCAPE);
  EXPECT_EQ(mapState().getEndPanel(), nullptr);
  EXPECT_TRUE(CMainMenuState::instance()->getMainScreen()) << "the main menu runs";
}
