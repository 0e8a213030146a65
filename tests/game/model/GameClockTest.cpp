// Game's aims and clock: aims by target type, the help drop at the gold time,
// the finish sequence and its signal, the heroes' line-up, the obstacle arrow
// and the map page after a won level.
#include <algorithm>
#include <cmath>
#include "game/model/Game.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/Profiles.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/Sound.h"
#include "engine/platform/SoundChannel.h"
#include "engine/ui/View.h"
#include "fakes/FakeGameController.h"
#include "game/scene/Briefing.h"
#include "game/states/BriefState.h"
#include "game/states/GameEngine.h"
#include "game/scene/Tutorial.h"
#include "game/model/GameConfig.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/FinishLevelSaluts.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitView.h"
#include "game/states/CurrentMap.h"
#include "game/states/Map.h"
#include "host/FakeClock.h"
#include "support/game/LevelEvents.h"
#include "support/ErrorLog.h"
#include "support/SoundFixtures.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"
#include "support/game/MapLayout.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/StatusPanel.h"
#include "support/game/StatusPanelLayout.h"

namespace {

// The finish salutes anywhere below view.
size_t salutesUnder(const Engine::cView* view) {
  // Looks at the children and goes down through each of them, so the view passed in is not counted
  // itself. It must not be null.
  size_t count = 0;
  for (const Engine::cView* child : view->getChildren()) {
    count += (dynamic_cast<const cFinishLevelSaluts*>(child) != nullptr ? 1 : 0) + salutesUnder(child);
  }
  return count;
}

test::GameDataFiles clockFiles(const std::string& game) {
  test::GameDataFiles files;
  // The caller's text goes inside the Game element, which lets a fixture add settings of its own
  // to the shared ones.
  files.game = "<Game><LevelsCount>30</LevelsCount>" + game + "</Game>";
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\" pos2=\"0 0\" pos3=\"0 0\"/><R/></Parking></StartPoint>";
  files.resources =
      "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Cement\"/><R Name=\"Brick\"/></Resources>";
  // The costs feed the help tests: Fence needs 100 Money and 5 Steel, Track 12 Cement, Well 7
  // Brick and Goat 1 Brick. Money, Steel and Brick are also unit types and can fall as help.
  // Cement is a resource without a unit type, which one test depends on.
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"House\" Category=\"service\"><Upgrades><L/><L/><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"Fence\" Category=\"barrier\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"100\"/>"
      "<R Name=\"Steel\" Count=\"5\"/></ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Track\" Category=\"road\"><Upgrades><L><UpIn><R Name=\"Cement\" Count=\"12\"/></UpIn></L>"
      "<L><UpIn><R Name=\"Cement\" Count=\"50\"/></UpIn></L></Upgrades></Unit>"
      "<Unit Name=\"Well\" Category=\"quest\"><Upgrades><L><UpIn><R Name=\"Brick\" Count=\"7\"/></UpIn></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Goat\" Category=\"animal\"><Upgrades><L><ResIn><R Name=\"Brick\" Count=\"1\"/></ResIn></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Money\" Category=\"resource\"/><Unit Name=\"Steel\" Category=\"resource\"/>"
      "<Unit Name=\"Brick\" Category=\"resource\"/>"
      "</Units>";
  files.extra.emplace_back("GameSounds.xml",
                           "<Sounds><S id=\"finish_level\" path=\"f.wav\"/><S id=\"give_resource\" path=\"s.wav\"/>"
                           "<S id=\"brief_music\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", test::squareWav(8000, 0.05, 0));
  // A file of its own: one resource per path, and the finish sound is counted.
  files.extra.emplace_back("f.wav", test::squareWav(8000, 0.05, 0));
  // The map of the thirty levels: three pages of ten.
  test::MapLayout map;
  map.nodes = {{10, 10, 10, 0, 0, 0}};
  for (const auto& file : map.files()) files.extra.push_back(file);
  return test::withLevelLayouts(files);
}

// The sound system, counting the sounds played once; its music channels are
// plain records (channel 0), so a channel is held while the music plays.
class RecordingSound : public Engine::cSound {
public:
  // Keeps the resource instead of playing it, so a test can count how often one particular sound
  // was asked for.
  void playSoundOnce(const Engine::SoundResourcePtr& sound) override { played.push_back(sound); }
  Engine::SoundChannelPtr playMusic(const Engine::SoundResourcePtr& sound, bool, bool) override {
    return boost::make_shared<Engine::cSoundChannel>(0, sound);
  }
  std::vector<Engine::SoundResourcePtr> played;
};

// Runs a started level with the time moved on by 0.25 seconds a frame, so four calls of update()
// make one second. level_ has to stay ahead of game_, which refers to the game that level_ starts.
class GameClockTest : public ::testing::Test {
protected:
  explicit GameClockTest(const std::string& game = "")
      : level_(clockFiles(game)), game_(level_.start()), timer_(clock_, 0.25f) {
    test::errorLogText();
    sounds_ = std::make_unique<cGameSounds>();
  }
  ~GameClockTest() override {
    // The level stops while the sounds still exist. The page table is not part of the fixture, so
    // it is emptied to keep its rows from the next test.
    level_.stop();
    sounds_.reset();
    getMapPageTable() = {};
  }

  // Puts a unit on cell (3, 3) with its target already set. A target level of -1 and an empty
  // briefing id are the values for units that need neither. Call it before buildAims(), which
  // turns the targets into aims.
  UnitPtr add(const wchar_t* type, int level, int targetType, int targetLevel = -1, const char* brief = "") {
    const UnitPtr unit = level_.add(type, level, cPoint(3, 3));
    unit->setTargetType(targetType);
    unit->setTargetLevel(targetLevel);
    unit->setBriefId(brief);
    return unit;
  }
  int resource(const wchar_t* name) { return level_.config.getResourceNames().getId(name); }
  cGameResources set(std::initializer_list<std::pair<const wchar_t*, int>> entries) {
    cGameResources resources;
    for (const auto& entry : entries) resources.insert(resource(entry.first), entry.second);
    return resources;
  }
  // Frames until the level-finished signal; -1 when it did not fire in limit frames.
  int framesToFinish(int limit = 100) {
    bool fired = false;
    auto connection = game_.connectLevelFinished([&] { fired = true; });
    // Counts from 1, so the result is the number of update() calls made, including the one that
    // fired the signal.
    for (int frame = 1; frame <= limit; ++frame) {
      game_.update();
      if (fired) return frame;
    }
    return -1;
  }

  test::LevelRig level_;
  Game& game_;
  host::FakeClock clock_;
  test::StepTimer timer_;
  std::unique_ptr<cGameSounds> sounds_;
};

} // namespace

// --- aims ----------------------------------------------------------------------

TEST_F(GameClockTest, AimsFollowTargetTypes) {
  // Target type 1 becomes aim type 1 for target level 1, but 5 for level 3 or -1. Type 2 gives an
  // aim for the barrier Fence and none for House. Types 3 and 4 become 0 and 6, while 0 and 7 give
  // no aim.
  struct Case {
    const wchar_t* type;
    int level, targetType, targetLevel;
    int aimType;  // -1: no aim
    bool done;
  };
  const Case cases[] = {
      {L"House", 1, 0, -1, -1, false}, {L"House", 1, 1, 1, 1, true},  {L"House", 0, 1, 1, 1, false},
      {L"House", 1, 1, 3, 5, false},   {L"House", 1, 1, -1, 5, true}, {L"Fence", 0, 2, -1, 2, false},
      {L"House", 0, 2, -1, -1, false}, {L"House", 0, 3, -1, 0, false}, {L"House", 0, 4, -1, 6, false},
      {L"House", 0, 7, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.targetType << " " << c.targetLevel << " at " << c.level);
    // A fresh level for each case leaves only the unit just added, so the list has one aim or
    // none.
    level_.stop();
    Game& game = level_.start();
    const UnitPtr unit = add(c.type, c.level, c.targetType, c.targetLevel);
    unit->setGoalCategory("homes");
    game.buildAims();
    if (c.aimType < 0) {
      EXPECT_TRUE(game.getAims().empty());
      continue;
    }
    ASSERT_EQ(game.getAims().size(), 1u);
    const Aim& aim = game.getAims()[0];
    EXPECT_EQ(aim.Type, c.aimType);
    EXPECT_EQ(aim.Done, c.done);
    EXPECT_EQ(aim.UnitTypeId, unit->getTypeId());
    EXPECT_EQ(aim.GoalCategory, "homes");
  }
}

TEST_F(GameClockTest, AimsAreDoneByTheirTestsAndOpenTheirBriefingsOnce) {
  const UnitPtr house = add(L"House", 1, 1, 3, "grown");
  // Not const like the others, because the test lets go of its own pointer later, once the fence
  // has disappeared.
  UnitPtr fence = add(L"Fence", 0, 2, -1, "cleared");
  const UnitPtr burning = add(L"House", 0, 4, -1);
  burning->setBurning(true);
  const UnitPtr quest = add(L"House", 0, 3, -1, "done");
  for (const UnitPtr& unit : {house, fence, burning, quest}) unit->setGoalCategory("homes");
  test::writeStatusPanelLayout();
  // The panel exists before the aims are built and changed, so its slots can be checked at the end
  // against what the game reported.
  cStatusPanel panel(level_.levelView);
  // The briefing state's view, as the play state makes it, with the level's briefings.
  BriefState::instance()->Create();
  cBriefing& briefing = *BriefState::instance()->getView();
  // Three of the four units name a briefing. The burning house has none, so its aim must be done
  // without a new state.
  briefing.loadBriefData(test::parseXml("<BreafData><B id=\"grown\"/><B id=\"cleared\"/><B id=\"done\"/></BreafData>"));
  CGameEngine& engine = CGameEngine::instance();
  game_.buildAims();
  EXPECT_FALSE(game_.updateAims());
  EXPECT_EQ(engine.getStateCount(), 0u);

  // Two aims are met before a single updateAims(), one by reaching level 3 and one by the unit
  // going away.
  house->setLevel(3, USTATE_IDLE);
  fence->disappear();
  fence.reset();  // gone from the level: done whatever its flag says
  game_.updateAims();
  // One briefing state pushed for each, the later over the earlier.
  EXPECT_EQ(engine.getStateCount(), 2u);
  EXPECT_EQ(briefing.getCurrentId(), "cleared");
  burning->setBurning(false);
  // The fire is out but the quest is still open, so the level is not finished yet.
  EXPECT_FALSE(game_.updateAims());
  EXPECT_FALSE(game_.isFinished());
  quest->setCompleted(true);
  EXPECT_TRUE(game_.updateAims());
  EXPECT_TRUE(game_.isFinished());
  EXPECT_TRUE(game_.isFinishPending());
  // A second call with everything done still returns true but opens nothing new. The count of
  // three states below is two from before plus one for the quest.
  EXPECT_TRUE(game_.updateAims());
  EXPECT_EQ(engine.getStateCount(), 3u);
  EXPECT_EQ(briefing.getCurrentId(), "done");
  while (engine.getStateCount() > 0) engine.popState();
  // The states are popped first, so none of them is left on the engine when the briefing view
  // goes.
  BriefState::instance()->Destroy();
  // The panel heard of the last change: nothing of the category is open.
  ASSERT_EQ(panel.getSlotCategories(), std::vector<std::string>{"homes"});
  EXPECT_TRUE(panel.getAimSlots()[0]->findSubView(L"Ready")->getVisibleFlag());
}

TEST_F(GameClockTest, EmptyAimListFinishesOnlyThroughUpdateAims) {
  game_.buildAims();
  // A second of frames with no aims does not finish the level. Only updateAims() decides that, and
  // with nothing left open it answers true.
  for (int i = 0; i < 4; ++i) game_.update();
  EXPECT_FALSE(game_.isFinished());
  EXPECT_TRUE(game_.updateAims());
}

// --- help drop -----------------------------------------------------------------

namespace {

class GameHelpTest : public GameClockTest {
protected:
  // Ten parts mean that help brings a tenth of what is missing plus one.
  GameHelpTest() : GameClockTest("<CheatResourcesPartsNumber>10</CheatResourcesPartsNumber>") {}
};

} // namespace

// In the first case 100 Money is needed and 30 is in stock, so 70 / 10 + 1 = 8 falls. Steel is
// expected to fall as 2 although the stock covers its cost. In the second case three resources are
// needed but there are two points, so Cement, the last, gets none.
TEST_F(GameHelpTest, HelpDropsOnceAtTheGoldTime) {
  struct Case {
    const char* name;
    std::vector<const wchar_t*> needs;  // units whose costs count
    cGameResources stock;
    int cheatPoints;
    std::vector<std::pair<const wchar_t*, int>> dropped;  // in order of the points
  };
  const Case cases[] = {
      {"70 short: 70 / 10 + 1", {L"Fence"}, set({{L"Money", 30}, {L"Steel", 20}}), 2, {{L"Money", 8}, {L"Steel", 2}}},
      {"three needs, two points", {L"Fence", L"Track"}, set({}), 2, {{L"Money", 11}, {L"Steel", 2}}},
      {"no cheat points", {L"Fence"}, set({}), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level_.stop();
    Game& game = level_.start();
    const auto running = fake_controller::runProbe(game.getController());
    std::string root = "<Level><MetaData GoldTime=\"1\"/><CheatPoints>";
    // The points lie side by side at (5, 7), (6, 7) and so on, so the place of a fallen unit tells
    // which point it used.
    for (int i = 0; i < c.cheatPoints; ++i) root += "<P Pos=\"" + std::to_string(5 + i) + " 7\"/>";
    game.loadLevelXML(test::parseXml(root + "</CheatPoints></Level>"));
    for (const wchar_t* need : c.needs) level_.add(need, 0, cPoint(2, 2));
    game.getStock() = c.stock;
    // Three frames make 0.75 seconds, still short of the gold time of 1.
    for (int frame = 0; frame < 3; ++frame) game.update();
    EXPECT_FALSE(game.isHelpStarted());
    game.update();  // elapsed 1.0: the gold time
    EXPECT_TRUE(game.isHelpStarted());
    // Another second passes to show that help does not come again. The controller has then been
    // updated 3 + 1 + 4 = 8 times.
    for (int frame = 0; frame < 4; ++frame) game.update();
    EXPECT_EQ(running->updates, 8);
    std::vector<std::pair<std::wstring, int>> falling;
    for (const UnitPtr& unit : test::fallingUnits(game.getController())) {
      const std::wstring type = unit->getTypeName();
      // A falling unit's type has the same name as the resource it carries, so the name also finds
      // the amount.
      falling.emplace_back(type, unit->getResources().getAmount(resource(type.c_str())));
      // The entry was just added, so size - 1 is its position: the first drop belongs to (5, 7),
      // the second to (6, 7).
      EXPECT_EQ(unit->getCell(), cPoint(5 + static_cast<int>(falling.size()) - 1, 7));
      EXPECT_LE(std::abs(unit->getCellOffset().x), 10.0f);
      EXPECT_FLOAT_EQ(unit->getFallingDelay(), level_.config.CheatResourcesDelay);
    }
    // Copies the names into strings, because comparing the table's character pointers would
    // compare addresses and not text.
    std::vector<std::pair<std::wstring, int>> expected;
    for (const auto& drop : c.dropped) expected.emplace_back(drop.first, drop.second);
    EXPECT_EQ(falling, expected);
  }
}

TEST_F(GameHelpTest, HelpWithoutAUnitTypeIsSkippedAndLogged) {
  // Taken before the drop, so that only lines added by this test count.
  const size_t cementBefore = test::errorLogLines("\"Cement\"");
  game_.loadLevelXML(test::parseXml("<Level><MetaData GoldTime=\"0\"/><CheatPoints><P Pos=\"5 7\"/><P Pos=\"6 7\"/>"
                                    "</CheatPoints></Level>"));
  level_.add(L"Track", 0, cPoint(2, 2));  // needs Cement, which no unit type carries
  level_.add(L"Goat", 0, cPoint(2, 3));
  // A barrier target on an animal adds nothing to the costs. Only the Well's 7 Brick are expected;
  // counting this Goat would make 8.
  add(L"Goat", 0, 2);
  add(L"Well", 0, 3);
  game_.buildAims();
  EXPECT_EQ(game_.getRemainingCosts().getAmount(resource(L"Brick")), 7) << "the aimed animal is not a barrier";
  game_.update();
  // Cement is left out with one line in the log, and the loop goes on: the Brick after it still
  // falls.
  EXPECT_EQ(test::errorLogLines("\"Cement\""), cementBefore + 1);
  EXPECT_EQ(test::countFalling(game_.getController(), L"Brick"), 1u);
  // The amount is worked out all the same, 12 / 10 + 1 = 2, although no unit could carry it.
  EXPECT_EQ(game_.getHelpResources().getAmount(resource(L"Cement")), 2);
}

// --- finishing ---------------------------------------------------------------------

TEST_F(GameClockTest, FinishSignalFiresFinishLevelTimeAfterTheFirstFinishedFrame) {
  // The game's sounds over a sound system that counts, with music playing.
  sounds_.reset();
  RecordingSound sound;
  sounds_ = std::make_unique<cGameSounds>();
  sounds_->playMusic("brief_music", true);
  ASSERT_TRUE(sounds_->hasMusic());
  const Engine::SoundResourcePtr finishSound = sounds_->getSound("finish_level");
  // Compares resource pointers. This counts the finish sound alone because it has a file, and so a
  // resource, of its own.
  const auto finishPlays = [&] { return std::count(sound.played.begin(), sound.played.end(), finishSound); };
  const UnitPtr base = level_.add(L"Base", 0, cPoint(6, 6));
  const auto running = fake_controller::runProbe(game_.getController());
  // One normal frame before the finish gives the clock and the controller's update count values
  // that must not change afterwards.
  game_.update();
  const float elapsed = game_.getElapsed();
  TooltipManager* tooltips = TooltipManager::instance();
  // A tip has to be active first, or finding none after the finish would show nothing.
  tooltips->setActiveTip(tooltips->getTip(TooltipManager::BaseTip));
  game_.buildAims();
  ASSERT_TRUE(game_.updateAims());
  // The first finished frame starts the wait, and the 3 seconds are counted from the frame after
  // it.
  EXPECT_EQ(framesToFinish(), 13) << "frame 1 starts it, 12 frames of 0.25 s make 3 s";
  EXPECT_FLOAT_EQ(game_.getElapsed(), elapsed) << "no clock after the finish";
  EXPECT_EQ(finishPlays(), 1);
  EXPECT_FALSE(sounds_->hasMusic()) << "the music stopped";
  EXPECT_EQ(running->stops, 1);
  EXPECT_EQ(tooltips->getActiveTip(), nullptr) << "the tooltips were reset";
  EXPECT_EQ(salutesUnder(base->getView()), 1u);
  EXPECT_FALSE(game_.isFinishPending());
  EXPECT_EQ(framesToFinish(20), -1) << "fires once";
  EXPECT_EQ(finishPlays(), 1) << "played once";
  // Just the frame before the finish reached the controller, none of the frames counted since.
  EXPECT_EQ(running->updates, 1);
  sounds_.reset();  // before the sound system it holds
}

namespace {

class GameQuickFinishTest : public GameClockTest {
protected:
  GameQuickFinishTest() : GameClockTest("<FinishLevelTime>0</FinishLevelTime>") {}
};

} // namespace

TEST_F(GameQuickFinishTest, ZeroFinishTimeEndsAtTheNextFrameWithoutABase) {
  level_.config.FinishLevelTime = 0.0f;
  const auto running = fake_controller::runProbe(game_.getController());
  game_.buildAims();
  ASSERT_TRUE(game_.updateAims());
  // Even with no time to wait, the first frame only starts the sequence and the second one fires
  // the signal.
  EXPECT_EQ(framesToFinish(), 2);
  EXPECT_EQ(running->stops, 1);
  // The salutes belong to the base's view. Without a base none may appear anywhere below the
  // level's view, and the finish must still go through.
  EXPECT_EQ(salutesUnder(level_.levelView), 0u);
}

TEST_F(GameClockTest, FinishedHeroesLineUpBesideTheBase) {
  const UnitPtr base = level_.add(L"Base", 0, cPoint(10, 10));
  // The exit point is an offset from the base's view: its 6 added to the view's y of 150 gives the
  // 156 expected for the line-up.
  game_.getBaseExitPoint() = Engine::cVector2(5.0f, 6.0f);
  base->getView()->setPosition(Engine::cVector2(200.0f, 150.0f));
  base->getView()->setSize(Engine::cVector2(80.0f, 40.0f));
  std::vector<UnitPtr> parked;
  // Both heroes are parked, so they are the ones placed in the line. The third hero stays on the
  // map and has to celebrate where it stands.
  for (int i = 0; i < 2; ++i) {
    parked.push_back(level_.add(L"hero", 0, cPoint(1, 1)));
    game_.parkUnit(parked.back());
  }
  const UnitPtr away = level_.add(L"hero", 0, cPoint(3, 4));
  game_.celebrateHeroes();
  // The away hero's view has placed itself on its cell for its new state.
  const cUnitView& awayView = *away->getView();
  EXPECT_EQ(awayView.getPosition(), game_.getUnitViewPosition(away) + awayView.getStatePosOffset());
  EXPECT_EQ(parked[0]->getView()->getPosition(), Engine::cVector2(180.0f, 156.0f));
  // The second hero stands 10 to the right of the first, so the line has a fixed spacing.
  EXPECT_EQ(parked[1]->getView()->getPosition(), Engine::cVector2(190.0f, 156.0f));
  for (const UnitPtr& hero : parked) {
    EXPECT_FALSE(game_.isParked(hero));
    EXPECT_EQ(hero->getLevel(), 2);
  }
  EXPECT_EQ(away->getState(), USTATE_UPGRADE);
  const auto heroes = game_.getUnitsByType().equal_range(level_.typeId(L"hero"));
  // Two parked heroes and one away make three. The fourth is a copy that celebrateHeroes() adds
  // for the hero who is away.
  ASSERT_EQ(std::distance(heroes.first, heroes.second), 4);
  const UnitPtr copy = std::prev(heroes.second)->second;
  EXPECT_EQ(copy->getLevel(), 2);
  // The copy is drawn 10 below the hero it belongs to, and the depth checked next is 1000 more
  // than that hero's.
  EXPECT_EQ(game_.getUnitPosition(copy), awayView.getPosition() + Engine::cVector2(0.0f, 10.0f));
  EXPECT_FLOAT_EQ(copy->getView()->getDeep(), awayView.getDeep() + 1000.0f);
  game_.resetHeroAnimations();
  EXPECT_FLOAT_EQ(copy->getView()->getAnimTime(), 0.0f);
}

TEST_F(GameClockTest, ObstacleArrowShowsForItsTime) {
  game_.showObstacleArrow(Engine::cVector2(40.0f, 60.0f));
  cArrowHint* arrow = game_.getObstacleArrow();
  EXPECT_TRUE(arrow->getVisibleFlag());
  EXPECT_EQ(arrow->getAnchor(), Engine::cVector2(40.0f, 60.0f));
  // Placed at once, halfway between its two ends (no swing period in the rig's
  // layout), on whichever side faces the screen's middle.
  EXPECT_FLOAT_EQ(std::abs(arrow->getPosition().x - 40.0f), 5.0f);
  EXPECT_FLOAT_EQ(arrow->getPosition().y, 60.0f);
  // 0.75 seconds have passed, less than the second the arrow is shown for.
  for (int frame = 0; frame < 3; ++frame) game_.update();
  EXPECT_TRUE(arrow->getVisibleFlag());
  game_.update();  // ObstacleShowTime 1.0
  EXPECT_FALSE(arrow->getVisibleFlag());
  game_.showObstacleArrow(Engine::cVector2(1.0f, 1.0f));
  // A new arrow is shown and a level changes in the same frame. One update is far less than its
  // showing time, so the change alone must hide it.
  level_.add(L"House", 0, cPoint(2, 2))->setLevel(1, USTATE_IDLE);
  game_.update();
  EXPECT_FALSE(arrow->getVisibleFlag()) << "a level change sends it away at the next frame";
  // The tutorial was updated with the game: 3 + 1 + 1 frames of 0.25 seconds.
  EXPECT_FLOAT_EQ(cTutorial::instance().getTime(), 1.25f);
}

TEST_F(GameClockTest, WonLevelMovesTheMapToTheNextLevelsPage) {
  level_.rig.startProfile(L"Ann");
  // The page table comes from the layout, with no map built in the run: an
  // earlier reading's row (one page of every level) does not stay.
  getMapPageTable()[0] = {0, 29};
  // The selection follows the level won, not the one selected before it.
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 2);
  // Levels count from 0, so 9 is the last one of the first page. The next level, 10, opens the
  // page with index 1.
  updateCurrentMap(9);
  EXPECT_EQ(getCurrentSelectedLevel(), 10);
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentMap"), 1);
  // Level 35 is beyond the thirty levels of the map and falls back to page 0.
  EXPECT_EQ(getMapPageOfLevel(35), 0);
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 3);
  // After the last level there is no next one. The selection stays at 29, which lies on the page
  // with index 2, levels 20 to 29.
  updateCurrentMap(29);
  EXPECT_EQ(getCurrentSelectedLevel(), 29) << "the last level stays selected";
  EXPECT_EQ(Engine::cProfiles::getProp<int>(L"CurrentMap"), 2);
}
