// Game's level: the stock and production, parking at the base, the level file,
// its buildings and the fresh start.
#include "game/model/Game.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureAnimation.h"
#include "engine/ui/View.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/Goal.h"
#include "fakes/FakeGameController.h"
#include "game/scene/Tutorial.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/TutorialTip.h"
#include "game/scene/Briefing.h"
#include "game/scene/FlyingIconText.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitView.h"
#include "game/states/BriefState.h"
#include "game/states/GameEngine.h"
#include "support/FakeFrameSource.h"
#include "support/game/LevelEvents.h"
#include "support/ErrorLog.h"
#include "support/SoundFixtures.h"
#include "support/ThrownText.h"
#include "support/game/DemoLevel.h"
#include "support/game/LevelRig.h"
#include "engine/ui/Form.h"
#include "engine/ui/Text.h"
#include "engine/ui/Pyro.h"
#include "game/scene/TooltipView.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/StatusPanel.h"
#include "support/game/StatusPanelLayout.h"
#include "support/ParticleGraphics.h"
#include "engine/core/FileSystem.h"
#include "support/game/GameControllerAccess.h"

namespace {

// The unit types that most tests here share. The number of L elements is the number of levels a
// building of the type may stand at: two for a House, three for a Mill, four for a Pile. Base
// comes first and so gets type id 0. The Pile's levels differ on purpose: a zero amount, a real
// amount, nothing, and two resources.
const char* const kUnits =
    "<Units>"
    "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/><L/></Upgrades></Unit>"
    "<Unit Name=\"hero\" Category=\"hero\"/>"
    "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades>"
    "<L><ResOut><R Name=\"Money\" Count=\"30\"/><R Name=\"Steel\" Count=\"0\"/></ResOut></L>"
    "<L><ResOut><R Name=\"Steel\" Count=\"0\"/></ResOut></L><L/></Upgrades></Unit>"
    "<Unit Name=\"Pile\" Category=\"resource\"><Upgrades>"
    "<L><ResOut><R Name=\"Brick\" Count=\"0\"/></ResOut></L>"
    "<L><ResOut><R Name=\"Brick\" Count=\"3\"/></ResOut></L><L/>"
    "<L><ResOut><R Name=\"Brick\" Count=\"2\"/><R Name=\"Steel\" Count=\"8\"/></ResOut></L></Upgrades></Unit>"
    "<Unit Name=\"House\" Category=\"service\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/></Upgrades></Unit>"
    "<Unit Name=\"Tree\" Category=\"ambient\"/>"
    "<Unit Name=\"Cow\" Category=\"animal\"/>"
    "<Unit Name=\"Shovel\" Category=\"attach\"/>"
    "<Unit Name=\"Gift\" Category=\"bonus\"/>"
    "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
    "<Unit Name=\"BarrierFireAttach\" Category=\"attach\"/>"
    "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L UpgradeTime=\"4\"/></Upgrades></Unit>"
    "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\"><Upgrades><L UpgradeTime=\"5\"/></Upgrades></Unit>"
    "<Unit Name=\"Sign\" Category=\"service\"><Upgrades><L/></Upgrades></Unit>"
    // Open, then shut; its last level keeps the cells as they were.
    "<Unit Name=\"Gate\" Category=\"service\"><Upgrades><L FreeCell=\"1\"/><L FreeCell=\"0\"/><L/></Upgrades>"
    "</Unit>"
    "</Units>";

// The text of a counter of the panel's "Resources".
std::wstring counterText(const cStatusPanel& panel, const wchar_t* tag) {
  auto* counters = dynamic_cast<Engine::cForm*>(panel.findSubView(L"Resources"));
  auto* text = counters ? dynamic_cast<Engine::cText*>(counters->findSubView(tag)) : nullptr;
  return text ? text->getText() : L"<none>";
}

// The flashes the panel plays (pyro children beyond its prototypes).
int panelFlashes(const cStatusPanel& panel) {
  // The panel's prototype effects are children of it as well, so they are taken out by address.
  // What remains are the copies made for a flash, each adding 1 to the count.
  int count = 0;
  for (Engine::cView* child : panel.getChildren()) {
    auto* pyro = dynamic_cast<Engine::cPyro*>(child);
    count += pyro != nullptr && pyro != panel.getResourceFlash() && pyro != panel.getCompleteTaskEffect() &&
             pyro != panel.getCompleteSubTaskEffect();
  }
  return count;
}

// Levels/n<N>.xml for the buildings and refusal tests.
std::vector<std::pair<std::string, std::string>> extraLevels();

// Builds the data root for these tests; a caller may change the settings and the unit types and
// shares the rest.
test::GameDataFiles levelFiles(const std::string& game = "", const std::string& units = kUnits) {
  test::GameDataFiles files;
  files.game = "<Game>" + game + "</Game>";
  // The offsets spell out where they come from: x is ten times the base's level plus the place.
  // Level 1, third place is 13, so a wrong row or a wrong place shows in the number itself.
  files.startPoint =
      "<StartPoint><Parking>"
      "<R pos1=\"1 0\" pos2=\"2 0\" pos3=\"3 0\" pos4=\"4 0\"/>"
      "<R pos1=\"11 0\" pos2=\"12 0\" pos3=\"13 0\" pos4=\"14 0\"/>"
      "<R pos1=\"21 0\" pos2=\"22 0\" pos3=\"23 0\" pos4=\"24 0\"/>"
      "</Parking></StartPoint>";
  // The order fixes the ids: Money 0, Steel 1, Brick 2. Tests that expect the smallest id first
  // rely on Steel coming before Brick.
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/></Resources>";
  files.units = units;
  files.extra.emplace_back("GameSounds.xml",
                           "<Sounds><S id=\"give_resource\" path=\"s.wav\"/><S id=\"moo\" path=\"s.wav\"/></Sounds>");
  files.extra.emplace_back("s.wav", test::squareWav(8000, 0.05, 0));
  // View descriptions (no upgrade button) whose idle state sounds "moo"; the
  // house's has no sound.
  for (const char* type : {"Mill", "hero", "Shovel", "Gift"}) {
    files.extra.emplace_back(std::string("Units/") + type + ".xml",
                             "<U upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\" sound_id=\"moo\"/></ViewStates>"
                             "<UpStatesMatrix><L idle=\"idle\"/></UpStatesMatrix></U>");
  }
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<Indicators><P/><P/><P/></Indicators>");
  files.extra.emplace_back("Units/House.xml", "<U upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\"/></ViewStates>"
                                              "<UpStatesMatrix><L idle=\"idle\"/></UpStatesMatrix></U>");
  // A base at level 2, the last of its three levels, so heroes spawned in this level park on the
  // third row, with x from 21 on.
  files.extra.emplace_back("Levels/n7.xml", "<Level><Buildings><B Type=\"Base\" Level=\"2\"/></Buildings></Level>");
  files.extra.emplace_back("custom/lvl.xml", "<Level><InitialResources><R Name=\"Steel\" Count=\"9\"/>"
                                             "</InitialResources></Level>");
  // The levels made to be refused lie beside the playable ones; a test picks one by its number, so
  // a new level needs a number that is not in use yet.
  for (const auto& level : extraLevels()) files.extra.push_back(level);
  return test::withLevelLayouts(files);
}

// Starts a game over the shared data root before each test. Tests that need a clean game, or a
// changed configuration, call stop() and start() on the rig; the reference game_ belongs to the
// first start and should not be used after that, which is why they keep the result of start() in a
// local.
class GameLevelTest : public ::testing::Test {
protected:
  explicit GameLevelTest(const std::string& game = "<GoldSilverDeltaParam>0.2</GoldSilverDeltaParam>",
                         const std::string& units = kUnits)
      : level_(levelFiles(game, units)), game_(level_.start()) {
    test::errorLogText();
    // The engine object is shared by the whole process, so its level path is cleared before and
    // after each test. GivenFileIsPlayedUnderTheGivenNumber sets one that would otherwise reach
    // later tests.
    CGameEngine::instance().setLevelPath(L"");
  }
  ~GameLevelTest() override {
    // The sounds are released before the rest of the fixture is torn down, while the level they
    // were made for still exists.
    sounds_.reset();
    CGameEngine::instance().setLevelPath(L"");
  }

  int resource(const wchar_t* name) { return level_.config.getResourceNames().getId(name); }
  // Makes the sounds on first use. A test that wants to read a cooldown calls this before the
  // action that plays, since the object has to exist by then.
  cGameSounds& sounds() {
    if (!sounds_) sounds_ = std::make_unique<cGameSounds>();
    return *sounds_;
  }

  // Loads the level root (a "<Level ...>" element) through the level file's reader.
  Engine::XmlNodePtr root(const std::string& xml) {
    // A failed parse is reported by EXPECT and not ASSERT, because ASSERT returns from the
    // function without a value and cannot be used in one that returns a node.
    const Engine::XmlNodePtr node = test::parseXml(xml);
    EXPECT_TRUE(node);
    return node;
  }

  // The units of the type, in the order they were added.
  std::vector<UnitPtr> units(const wchar_t* type) {
    std::vector<UnitPtr> list;
    // Walks the entries filed under one type id. Callers index the result by the order of the
    // buildings in the level file. For an unknown name the list is empty.
    for (auto range = game_.getUnitsByType().equal_range(level_.typeId(type)); range.first != range.second;
         ++range.first) {
      list.push_back(range.first->second);
    }
    return list;
  }

  // Must stay declared before game_: members are initialised in order of declaration, and game_ is
  // bound to what level_.start() returns.
  test::LevelRig level_;
  Game& game_;
  std::unique_ptr<cGameSounds> sounds_;
};

} // namespace

// --- stock ---------------------------------------------------------------------

TEST_F(GameLevelTest, ProducingCreditsAndFliesEveryEntry) {
  // Called for its effect: the sounds must exist before the production whose cooldown is read
  // further down.
  sounds();
  const UnitPtr mill = level_.add(L"Mill", 0, cPoint(3, 3));
  // Gives the flying texts a known start. The first appears at (100, 80) and the next 50 to the
  // right of it.
  mill->getView()->setPosition(Engine::cVector2(100.0f, 80.0f));
  // The panel copies only a flash that plays and ends: a real effect with a life.
  test::ParticleGraphics particles;
  std::string layout = test::statusPanelLayout();
  // Swaps the effect named in the standard layout for one that is written below. If the layout
  // stops containing this text, find() gives npos and replace() throws, so the test cannot go on
  // with the wrong effect unnoticed. The file is written before the panel is built from the
  // layout.
  const std::string refused = "pyro_file=\"Effects/none.pyro\"";
  layout.replace(layout.find(refused), refused.size(), "pyro_file=\"Effects/flash.ptfx\" LiveTime=\"1\"");
  test::writeStatusPanelLayout(layout);
  Engine::writeTextFile("Effects/flash.ptfx", L"<effect version=\"1\"><emitter name=\"flash\" rate=\"20\"/></effect>");
  cStatusPanel panel(level_.levelView);
  // A held unit's tooltip comes back on every refresh.
  TooltipManager* tooltips = TooltipManager::instance();
  // Pressing the mill makes it the held unit and brings its tooltip up; hiding the tips afterwards
  // means that a visible tip later on can come from the refresh alone.
  mill->getView()->pressSignal(mill->getView());
  cTooltipView* place = tooltips->getTip(TooltipManager::PlaceTip);
  tooltips->hideTips();
  // Level 0 yields 30 Money and 0 Steel. Both entries fly, the zero one as "+0", but the flash is
  // for Money only.
  game_.produceResources(mill);
  EXPECT_EQ(game_.getStock().getAmount(resource(L"Money")), 30);
  std::vector<cFlyingIconText*> texts;
  for (Engine::cView* child : level_.levelView->getChildren()) {
    if (auto* text = dynamic_cast<cFlyingIconText*>(child)) texts.push_back(text);
  }
  // Sorted by x so that the checks do not depend on the order in which the view holds its
  // children.
  std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->getPosition().x < b->getPosition().x; });
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->getText()->getText(), L"+30");
  EXPECT_EQ(texts[0]->getIconIndex(), resource(L"Money"));
  EXPECT_EQ(texts[0]->getPosition(), Engine::cVector2(100.0f, 80.0f)) << "not scattered";
  EXPECT_EQ(texts[1]->getText()->getText(), L"+0");
  EXPECT_EQ(texts[1]->getPosition(), Engine::cVector2(150.0f, 80.0f));
  EXPECT_EQ(texts[1]->getVelocity(), Engine::cVector2(0.0f, -40.0f)) << "the layout of the resource texts";
  EXPECT_FLOAT_EQ(sounds().getCooldown("give_resource"), 0.1f);
  EXPECT_EQ(panelFlashes(panel), 1) << "Money's counter; Steel has none";
  EXPECT_TRUE(place->getVisibleFlag()) << "refreshed";

  // Taken after the first production, so the loop checks that nothing is added to what is already
  // flying.
  const size_t children = level_.levelView->getChildren().size();
  // Level 1 yields Steel 0 and level 2 yields nothing. A zero is shown next to a real amount, as
  // at level 0, but when no entry is above zero there is no text, no flash and no tooltip refresh.
  for (int level : {1, 2}) {  // only zeros; nothing at all
    SCOPED_TRACE(level);
    mill->setLevel(level, USTATE_IDLE);
    tooltips->hideTips();
    game_.produceResources(mill);
    EXPECT_EQ(level_.levelView->getChildren().size(), children);
    EXPECT_EQ(panelFlashes(panel), 1);
    for (int i = 0; i < TooltipManager::TIP_COUNT; ++i) {
      EXPECT_FALSE(tooltips->getTip(static_cast<TooltipManager::Tip>(i))->getVisibleFlag()) << "no refresh";
    }
  }
  Engine::cPyro::clearEffectFileCache();  // its files go with this test's particle library
}

// The stock starts empty, gains 20 and then pays 50, which leaves -30. Spending does not check
// whether the stock can pay; whoever calls it has to do that first. The counter shows the negative
// amount as it is.
TEST_F(GameLevelTest, SpendingMayGoBelowZeroWithoutTooltipRefresh) {
  test::writeStatusPanelLayout();
  cStatusPanel panel(level_.levelView);
  game_.initLevelView();
  const UnitPtr mill = level_.add(L"Mill", 0, cPoint(3, 3));
  TooltipManager* tooltips = TooltipManager::instance();
  mill->getView()->pressSignal(mill->getView());
  cGameResources price;
  price.insert(resource(L"Money"), 50);
  cGameResources income;
  income.insert(resource(L"Money"), 20);
  // The tips are hidden before each step, so the flag read afterwards tells what that one step
  // did.
  tooltips->hideTips();
  game_.addResources(income);
  EXPECT_TRUE(tooltips->getTip(TooltipManager::PlaceTip)->getVisibleFlag()) << "income refreshes";
  tooltips->hideTips();
  game_.spendResources(price);
  EXPECT_EQ(game_.getStock().getAmount(resource(L"Money")), -30);
  EXPECT_EQ(counterText(panel, L"MoneyCount"), L"-30");
  EXPECT_FALSE(tooltips->getTip(TooltipManager::PlaceTip)->getVisibleFlag()) << "spending does not";
}

// The answer does not depend on the configuration: Accum, Cement and Hardware are accepted
// although this data root lists just Money, Steel and Brick. Case matters, and so does a trailing
// space.
TEST_F(GameLevelTest, ResourceNamesAreExact) {
  for (const wchar_t* name : {L"Money", L"Steel", L"Accum", L"Cement", L"Hardware", L"Brick"}) {
    EXPECT_TRUE(Game::isResourceName(name));
  }
  for (const wchar_t* name : {L"money", L"Water", L"", L"Money "}) EXPECT_FALSE(Game::isResourceName(name));
}

TEST_F(GameLevelTest, UnitSoundPlaysAtMostOnceInTwoSeconds) {
  sounds();
  // These stay silent for two reasons. The hero, the Shovel and the Gift have descriptions with
  // the same "moo" as the Mill, so it is their type that keeps them quiet; the House has a
  // description without a sound, and the Tree has none.
  for (const wchar_t* quiet : {L"hero", L"Shovel", L"Gift", L"House", L"Tree"}) {
    SCOPED_TRACE(Engine::toNarrow(quiet));
    game_.playUnitSound(level_.add(quiet, 0, cPoint(1, 1)));
    EXPECT_FLOAT_EQ(sounds().getCooldown("moo"), 0.0f);
  }
  const UnitPtr mill = level_.add(L"Mill", 0, cPoint(2, 2));
  game_.playUnitSound(mill);
  // A cooldown that has started is the proof that the sound was played; it is still 0 for the
  // quiet units above.
  EXPECT_FLOAT_EQ(sounds().getCooldown("moo"), 2.0f);
}

// --- parking ---------------------------------------------------------------------

TEST_F(GameLevelTest, ParkingLaysHeroesOutOnTheBaseLevelsRow) {
  // The base stands at cell (5, 5) with its view at (100, 100) and depth 40, and the expected
  // places and depths of the heroes are all counted from these.
  const UnitPtr base = level_.add(L"Base", 0, cPoint(5, 5));
  base->getView()->setPosition(Engine::cVector2(100.0f, 100.0f));
  base->getView()->setDeep(40.0f);
  std::vector<std::string> signals;
  std::vector<UnitPtr> heroes;
  // The Shovel is attached to the base before any hero parks. If places were counted over
  // everything attached, the first hero would get place 2; the expected places show that only
  // heroes count.
  for (int i = 0; i < 5; ++i) {
    // Added at level 2 so that the reset to level 0 by parking can be seen.
    heroes.push_back(level_.add(L"hero", 2, cPoint(1, 1)));
    if (i == 1) base->attachUnit(level_.add(L"Shovel", 0, cPoint(1, 1)));
  }
  // The first hero is on its way home with an item; parking has to take that item away, or the
  // hero would count as still walking.
  heroes[0]->setHomewardItem(boost::make_shared<BaseActionsItem>());
  // Each parking hands out the waiting goals: the first parked hero takes this one.
  game_.getPathGrid().setRectFlags(cPoint(0, 0), cPoint(9, 9), 0);
  const auto goal = boost::make_shared<Goal>(level_.add(L"Tree", 0, cPoint(8, 8)), cGameResources());
  goal->setUpgrade(true);
  GameControllerAccess::goals(game_.getController()).push_back(goal);
  // Parking sets the level back from 2 to 0 and sets the state, but listeners hear of the state
  // alone. The recorded list must be a single "state", so a level signal added to parking would
  // fail here.
  auto levelSignal = heroes[0]->connectLevelChanged([&](UnitPtr) { signals.push_back("level"); });
  auto stateSignal = heroes[0]->connectStateChanged([&](UnitPtr) { signals.push_back("state"); });
  for (const UnitPtr& hero : heroes) game_.parkUnit(hero);

  EXPECT_EQ(signals, (std::vector<std::string>{"state"}));
  EXPECT_FALSE(heroes[0]->getHomewardItem());
  EXPECT_EQ(goal->getWorker(), heroes[0]);
  ASSERT_TRUE(goal->getItem());
  EXPECT_EQ(boost::dynamic_pointer_cast<BaseActionsItem>(goal->getItem())->getQueue()[3]->getKindId(), 12)
      << "the upgrade recipe";
  const float places[] = {1, 2, 3, 4, 4};  // a fifth hero takes the last place
  for (size_t i = 0; i < heroes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(heroes[i]->getLevel(), 0);
    EXPECT_EQ(heroes[i]->getState(), USTATE_IDLE);
    EXPECT_TRUE(game_.isParked(heroes[i]));
    EXPECT_EQ(heroes[i]->getCell(), cPoint(5, 5));
    EXPECT_EQ(heroes[i]->getCellOffset(), Engine::cVector2(places[i], 0.0f));
    // The view is placed at the base's view plus the offset of the place, so hero 0 is at x = 100
    // + 1.
    EXPECT_EQ(heroes[i]->getView()->getPosition(), Engine::cVector2(100.0f + places[i], 100.0f));
    // Each hero is drawn one step deeper than the one before, starting at the base's 40 + 1. The
    // fifth hero shares a place with the fourth but still has a depth of its own, 45 against 44.
    EXPECT_FLOAT_EQ(heroes[i]->getView()->getDeep(), 41.0f + i);
  }

  // Leaving and parking again moves hero 1 to the end of the line: the order becomes 0, 2, 3, 4,
  // 1. On the row of level 1 that gives 11 for hero 0, 12 for hero 2, and for hero 1, now fifth,
  // the last place, 14.
  base->detachUnit(heroes[1]);
  EXPECT_FALSE(game_.isParked(heroes[1]));
  // Parking a hero that is already parked must not attach it twice, or it would take up two places
  // and push the others on.
  game_.parkUnit(heroes[0]);  // already parked: one place only
  EXPECT_EQ(std::count(base->getAttaches().begin(), base->getAttaches().end(), heroes[0]), 1);
  base->setLevel(1, USTATE_IDLE);
  game_.parkUnit(heroes[1]);
  EXPECT_EQ(heroes[0]->getCellOffset(), Engine::cVector2(11.0f, 0.0f)) << "the new row after a level-up";
  EXPECT_EQ(heroes[2]->getCellOffset(), Engine::cVector2(12.0f, 0.0f));
  EXPECT_EQ(heroes[1]->getCellOffset(), Engine::cVector2(14.0f, 0.0f));
}

// Without a base the level and the state are still reset, but the unit gets no owner and does not
// count as parked.
TEST_F(GameLevelTest, ParkingWithoutBaseOnlyResetsTheUnit) {
  const UnitPtr hero = level_.add(L"hero", 1, cPoint(2, 2));
  hero->setState(USTATE_MOVE);
  game_.parkUnit(hero);
  EXPECT_EQ(hero->getLevel(), 0);
  EXPECT_EQ(hero->getState(), USTATE_IDLE);
  EXPECT_FALSE(hero->getOwner());
  EXPECT_FALSE(game_.isParked(hero));
}

// --- the level file ------------------------------------------------------------

TEST_F(GameLevelTest, SilverRuleKeepsTheSilverTimeAboveTheGoldTime) {
  struct Case {
    float gold, silver, p, expected;
  };
  // The silver time is raised to at least gold / (1 - p). With gold 100 and p 0.2 that is 125, so
  // 110 and 100 become 125 and 200 stays. With p 0.5 the bound is exactly 200. From p = 1 on the
  // division has no useful result, and the file's silver time is kept as it is.
  const Case cases[] = {
      {100, 110, 0.2f, 125}, {100, 200, 0.2f, 200}, {100, 200, 0.5f, 200},
      {100, 100, 0.2f, 125}, {100, 100, 1.0f, 100}, {100, 100, 1.5f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gold << " " << c.silver << " p " << c.p);
    // The parameter is changed between stop() and start(), so each case loads its level into a new
    // game with the new value.
    level_.stop();
    level_.config.GoldSilverDeltaParam = c.p;
    Game& game = level_.start();
    game.loadLevelXML(root("<Level><MetaData GoldTime=\"" + std::to_string(c.gold) + "\" SilverTime=\"" +
                           std::to_string(c.silver) + "\"/></Level>"));
    EXPECT_FLOAT_EQ(game.getGoldTime(), c.gold);
    EXPECT_FLOAT_EQ(game.getSilverTime(), c.expected);
  }
  // A Level element without MetaData gets the default times of 60 and 120. The panel is built
  // before the level is loaded, so the zero it shows comes from loading.
  level_.stop();
  Game& game = level_.start();
  test::writeStatusPanelLayout();
  cStatusPanel panel(level_.levelView);
  game.loadLevelXML(root("<Level/>"));
  EXPECT_FLOAT_EQ(game.getGoldTime(), 60.0f);
  EXPECT_FLOAT_EQ(game.getSilverTime(), 120.0f);
  EXPECT_EQ(panel.getLastShownTime(), 0.0f) << "the level file sets the clock";
}

TEST_F(GameLevelTest, RootAttributesCellsAndCheatPoints) {
  // The log keeps growing over the tests, so the check is on the difference: one more line for
  // each of the two cells off the field.
  const size_t tooFarBefore = test::errorLogLines("(3, 900)");
  const size_t negativeBefore = test::errorLogLines("(-1, 2)");
  // The cell (2, 3) is listed twice with different offsets and the first one wins. The two cells
  // off the field are logged and skipped, and the level still loads, so five entries leave two
  // free cells.
  game_.loadLevelXML(root(
      "<Level FieldOffset=\"4 6\" AutoProduceTime=\"12.5\" AutomaticWater=\"1\" FloodId=\"deep water\">"
      "<FreeCells><C Pos=\"2 3\" Offset=\"1 -2\"/><C Pos=\"2 3\" Offset=\"5 5\"/><C Pos=\"4 1\"/>"
      "<C Pos=\"-1 2\"/><C Pos=\"3 900\"/></FreeCells>"
      "<CheatPoints><P Pos=\"7 8\"/><P/></CheatPoints></Level>"));
  EXPECT_EQ(game_.getFieldOffset(), Engine::cVector2(4.0f, 6.0f));
  EXPECT_FLOAT_EQ(game_.getAutoProduceTime(), 12.5f);
  EXPECT_TRUE(game_.isAutomaticWater());
  EXPECT_EQ(game_.getFloodId(), L"deep water");
  EXPECT_EQ(game_.getFreeCellsMap().size(), 2u);
  // The key packs the cell as x * 1000 + y, so (2, 3) is 2003.
  EXPECT_EQ(game_.getFreeCellsMap().at(2003).second, cPoint(1, -2));
  // Freeing a cell clears its flag in both grids. The neighbour (4, 2), which is not listed, stays
  // blocked with 1: cells are closed unless the level frees them.
  for (cCellGrid* grid : {&game_.getPathGrid(), &game_.getLayoutGrid()}) {
    EXPECT_EQ(grid->getFlags(cPoint(2, 3)), 0);
    EXPECT_EQ(grid->getFlags(cPoint(4, 1)), 0);
    EXPECT_EQ(grid->getFlags(cPoint(4, 2)), 1);
  }
  EXPECT_EQ(test::errorLogLines("(3, 900)"), tooFarBefore + 1);
  EXPECT_EQ(test::errorLogLines("(-1, 2)"), negativeBefore + 1);
  // A point without a Pos is kept and reads as (0, 0).
  EXPECT_EQ(game_.getCheatPoints(), (std::vector<cPoint>{cPoint(7, 8), cPoint(0, 0)}));
  EXPECT_TRUE(game_.getFreeCellOverlay()->getChildren().empty()) << "hidden: no pictures made";
  // The overlay makes its pictures when it is first shown, one for each free cell.
  game_.getFreeCellOverlay()->show();
  EXPECT_EQ(game_.getFreeCellOverlay()->getChildren().size(), 2u);
}

TEST_F(GameLevelTest, NoFreeCellsMeansNoWay) {
  // The briefing view belongs to the state, so the state has to be created before the view is
  // asked for, and destroyed at the end so that no briefing is left for another test.
  BriefState::instance()->Create();
  cBriefing* briefing = BriefState::instance()->getView();
  // A briefing loaded beforehand acts as a marker: a level without BreafData must leave the view
  // alone, where handing over an empty set would wipe it out.
  briefing->loadBriefData(root("<BreafData><B id=\"old\"/></BreafData>"));
  game_.loadLevelXML(root("<Level/>"));
  const UnitPtr target = level_.add(L"House", 1, cPoint(6, 6));
  // The first member of the route tells whether there is a way. With no cell freed, the whole path
  // grid is blocked.
  EXPECT_FALSE(std::get<0>(game_.buildRoute(target, cPoint(1, 1), nullptr)));
  EXPECT_TRUE(game_.getCheatPoints().empty());
  EXPECT_TRUE(game_.getCataclysms().empty());
  EXPECT_TRUE(briefing->hasBriefing("old")) << "no briefing data handed over";
  BriefState::instance()->Destroy();
}

// Loads the decorative parts of a level in one go. BriefState is created first because the level
// hands its briefings to that state's view.
TEST_F(GameLevelTest, BackgroundDepthsWavesCataclysmsAndBriefings) {
  BriefState::instance()->Create();
  game_.loadLevelXML(root(
      "<Level><Waves><W position=\"1 1\"/><W/></Waves><FloodWaves><W/></FloodWaves>"
      "<BackGround><G><P position=\"0 10\"/></G><G><P position=\"0 10\"/></G><G><P position=\"0 10\"/></G>"
      "<G><P position=\"0 10\"/></G><G><P position=\"0 10\"/></G><G deep=\"350\"><P position=\"0 10\"/>"
      "<P position=\"0 20\"/></G></BackGround>"
      "<Cataclysmes><C Type=\"2\" StartTime=\"30\" Duration=\"5\" RichterPoints=\"7\" TopLeft=\"1 2\""
      " BottomRight=\"8 9\"/><C/></Cataclysmes>"
      "<BreafData><B id=\"a\"/><B id=\"b\"/></BreafData></Level>"));
  EXPECT_EQ(game_.getWaves().size(), 2u);
  EXPECT_EQ(game_.getFloodWaves().size(), 1u);
  std::vector<float> depths;
  for (Engine::cView* view : game_.getBackgroundLayer()->getChildren()) {
    auto* picture = dynamic_cast<Engine::cPicture*>(view);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isPlayAnimation());
    depths.push_back(picture->getDeep());
  }
  // Sorted because the order of the children is not what is being checked. Six groups hold seven
  // pictures. The two in the group with deep 350 get just that, whatever their y is. The other
  // five get a depth that depends on the group's position, and in four of them the picture's y of
  // 10 is added, as in 1010 and 7010.
  std::sort(depths.begin(), depths.end());
  EXPECT_EQ(depths, (std::vector<float>{0, 10, 350, 350, 1010, 7010, 7010}));
  ASSERT_EQ(game_.getCataclysms().size(), 2u);
  const CataclysmRecord& first = game_.getCataclysms()[0];
  EXPECT_EQ(first.Type, 2);
  EXPECT_EQ(first.StartTime, 30);
  EXPECT_EQ(first.Duration, 5);
  EXPECT_EQ(first.RichterPoints, 7);
  EXPECT_EQ(first.Rect.topLeft, Engine::cVector2(1.0f, 2.0f));
  EXPECT_EQ(first.Rect.bottomRight, Engine::cVector2(8.0f, 9.0f));
  // A cataclysm without attributes is kept. Its start time of -1 differs from a start at 0
  // seconds, while the other numbers default to 0.
  const CataclysmRecord& bare = game_.getCataclysms()[1];
  EXPECT_EQ(std::vector<int>({bare.Type, bare.StartTime, bare.Duration, bare.RichterPoints}),
            (std::vector<int>{0, -1, 0, 0}));
  cBriefing* briefing = BriefState::instance()->getView();
  EXPECT_TRUE(briefing->hasBriefing("a"));
  EXPECT_TRUE(briefing->hasBriefing("b"));
  BriefState::instance()->Destroy();
}

// --- buildings -------------------------------------------------------------------

namespace {

// One building for each path through the loader. The test finds them by type and by their order
// within the type, so a House or a Pile added in the middle shifts the indexes it uses. Positions
// are in pixels and the cells of FreeCells are in grid units, where (99, 99) lies outside the 41
// by 31 field.
const char* const kBuildings =
    "<Level FloodId=\"water\"><FreeCells><C Pos=\"1 1\"/></FreeCells><Buildings>"
    "<B Type=\"hero\" Position=\"30 30\"/>"
    "<B Type=\"Tree\" Position=\"50 30\" Angle=\"45\"/>"
    "<B Type=\"House\" Position=\"70 30\" InFire=\"1\" IsDamaged=\"1\"/>"
    "<B Type=\"House\" Position=\"90 30\" IsDamaged=\"1\" FallingTime=\"4\" FallingDelay=\"2\"/>"
    "<B Type=\"House\" Position=\"115 33\" AppearOnCataclysm=\"2\" DisappearOnCataclysm=\"1\" TriggerCataclysm=\"0\""
    " TargetLevel=\"1\" TargetType=\"2\" MaxLevel=\"1\" ProductionOffset=\"3 4\" BreafId=\"first second\""
    " GoalCategory=\"homes\" ViewStateId=\"red\"><FreeCells><C Pos=\"5 5\"/><C Pos=\"5 6\"/><C Pos=\"99 99\"/>"
    "</FreeCells><CameOffsetPoints><R Pos=\"10 0\"><W Pos=\"1 2\" Angle=\"30\"/></R></CameOffsetPoints>"
    "<Tutorial><T tip_type=\"2\" event_type=\"0\" start=\"3\" text=\"Look\"/></Tutorial></B>"
    "<B Type=\"BarrierFlood\" Position=\"130 30\"/>"
    "<B Type=\"BackGroundTree\" Position=\"150 30\"/>"
    "<B Position=\"170 30\"/>"
    "<B Type=\"Pile\" Level=\"0\" FallingCount=\"5\" Position=\"30 50\"/>"
    "<B Type=\"Pile\" Level=\"1\" FallingCount=\"9\" Position=\"50 50\"/>"
    "<B Type=\"Pile\" Level=\"2\" FallingCount=\"9\" Position=\"70 50\"/>"
    "<B Type=\"Pile\" Level=\"3\" Position=\"90 50\"/>"
    "<B Type=\"Base\" Position=\"210 110\"><CameOffsetPoints><R Pos=\"15 -5\"/></CameOffsetPoints></B>"
    "</Buildings></Level>";

} // namespace

namespace {

// Answers pairs of a path and the file's text, which levelFiles appends to the data root. It is
// declared before levelFiles and defined here because its first entry needs kBuildings. Most
// entries hold a single fault, so that the refusal a test sees can have one cause.
std::vector<std::pair<std::string, std::string>> extraLevels() {
  std::vector<std::pair<std::string, std::string>> levels = {
      {"Levels/n3.xml", kBuildings},
      {"Levels/n4.xml", "<Level><Buildings><B Type=\"Base\" Position=\"210 110\"/></Buildings></Level>"},
      {"Levels/n36.xml", "<Level><Buildings><B Type=\"House\" Position=\"70 30\"><FreeCells/></B>"
                         "<B Type=\"House\" Position=\"110 30\"><FreeCells><C Pos=\"5 5\"/></FreeCells></B>"
                         "</Buildings></Level>"},
      // refusals
      {"Levels/n20.xml", "<Level><Buildings><B Type=\"Castle\"/></Buildings></Level>"},
      {"Levels/n21.xml", "<Level><Buildings><B Type=\"House\" Level=\"2\"/></Buildings></Level>"},
      {"Levels/n22.xml", "<Level><Buildings><B Type=\"House\" Level=\"-1\"/></Buildings></Level>"},
      {"Levels/n23.xml",
       "<Level><Buildings><B Type=\"House\"><Tutorial><T tip_type=\"3\"/></Tutorial></B></Buildings></Level>"},
      {"Levels/n24.xml", "<Level><Buildings><B Type=\"House\" InFire=\"1\"/></Buildings></Level>"},
      {"Levels/n25.xml", "<Level><Buildings><B Type=\"House\" IsDamaged=\"1\"/></Buildings></Level>"},
      {"Levels/n26.xml",
       "<Level><Buildings><B Type=\"House\" Level=\"2\"><Upgrades><L/><L/></Upgrades></B></Buildings></Level>"},
      {"Levels/n28.xml", "<Level><InitialResources><R Name=\"Money\" Count=\"-2147483648\"/></InitialResources></Level>"},
      {"Levels/n29.xml",
       "<Level><Buildings><B Type=\"House\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"2147483647\"/></UpIn></L><L/>"
       "</Upgrades></B></Buildings></Level>"},
      {"Levels/n33.xml", "<Level><Buildings><B Type=\"House\" DisappearOnCataclysm=\"-5\"/></Buildings></Level>"},
      // What a resume could not bring back.
      {"Levels/n40.xml", "<Level><Buildings><B Type=\"House\"><FreeCells><C Pos=\"5 5\"/><C Pos=\"6 6\"/></FreeCells></B>"
                         "<B Type=\"Tree\"/><B Type=\"House\"><FreeCells><C Pos=\"6 6\"/></FreeCells></B>"
                         "</Buildings></Level>"},
      {"Levels/n41.xml", "<Level><Buildings><B Type=\"Gate\"><FreeCells><C Pos=\"5 5\"/></FreeCells></B>"
                         "</Buildings></Level>"},
      {"Levels/n42.xml", "<Level><Buildings><B Type=\"Pile\" TargetType=\"3\" FallingTime=\"0\" "
                         "FallingDelay=\"4\"/></Buildings></Level>"},
      {"Levels/n43.xml", "<Level><Buildings><B Type=\"BarrierFlood\"/><B Type=\"Tree\"/><B Type=\"BarrierFlood\"/>"
                         "</Buildings></Level>"},
      {"Levels/n45.xml", "<Level><Buildings><B Type=\"Gate\" Level=\"2\" MaxLevel=\"1\"><FreeCells><C Pos=\"5 5\"/>"
                         "</FreeCells></B></Buildings></Level>"},
      // A gate never raised to its last level, a goal that falls once, a pile
      // that falls again without a goal: all come back.
      {"Levels/n44.xml", "<Level><Buildings>"
                         "<B Type=\"Gate\" Level=\"0\" MaxLevel=\"1\"><FreeCells><C Pos=\"7 7\"/></FreeCells></B>"
                         "<B Type=\"Pile\" TargetType=\"3\" FallingTime=\"2\"/><B Type=\"Pile\" FallingDelay=\"4\"/>"
                         "</Buildings></Level>"},
      {"Levels/n39.xml", "<Level><Buildings><B Type=\"House\"><CameOffsetPoints><R Pos=\"0 0\"><W Pos=\"0 0\" "
                         "Angle=\"1e30\"/></R></CameOffsetPoints></B></Buildings></Level>"},
      // The sign's look is picked by its view state id.
      {"Units/Sign.xml", "<D><ViewStates><S Name=\"pick\" ById=\"1\"><A Id=\"spotted\" size=\"1 1\"/></S>"
                         "</ViewStates><UpStatesMatrix><R idle=\"pick\"/></UpStatesMatrix></D>"},
      {"Levels/n34.xml", "<Level><Buildings><B Type=\"Sign\" ViewStateId=\"sXotted\"/></Buildings></Level>"},
      {"Levels/n35.xml", "<Level><FreeCells copy=\"Levels/gone.xml|FreeCells\"/></Level>"},
      // Cut short: the reader's own reason.
      {"Levels/n38.xml", "<Level><Buildings>\n<B"},
      {"Levels/n37.xml", "<Level><BackGround><G><P Picture=\"Textures/none.png\" size=\"8 8\"/></G></BackGround>"
                         "</Level>"},
      {"Levels/n27.xml",
       "<Level><Buildings><B Type=\"House\"><Tutorial><T event_type=\"6\"/></Tutorial></B></Buildings></Level>"},
      // upgrade counts
      {"Levels/n30.xml",
       "<Level><Buildings><B Type=\"House\"><Upgrades><L/><L/><L/></Upgrades></B></Buildings></Level>"},
      {"Levels/n31.xml",
       "<Level><Buildings><B Type=\"House\" InFire=\"1\"><FireUpgrades><L/><L/></FireUpgrades></B></Buildings>"
       "</Level>"},
      {"Levels/n32.xml",
       "<Level><Buildings><B Type=\"House\" IsDamaged=\"1\"><RepairUpgrades/></B></Buildings></Level>"},
  };
  return levels;
}

} // namespace

TEST_F(GameLevelTest, BuildingsBecomeUnitsWithTheirSettings) {
  const std::string offField = "(99, 99) lies outside the field; not written (Levels/n3.xml)";
  // Counted before the start, since the log may already hold this line from another test.
  const size_t offFieldBefore = test::errorLogLines(offField);
  game_.startLevel(3);
  // Finds the unit by type and by position in the level file. An index past the end gives an empty
  // pointer and not a read outside the list.
  auto only = [&](const wchar_t* type, size_t index = 0) {
    const std::vector<UnitPtr> list = units(type);
    return index < list.size() ? list[index] : UnitPtr();
  };
  ASSERT_TRUE(only(L"hero"));
  // Heroes placed by a level file begin hidden, unlike the Tree, which is idle from the start.
  EXPECT_EQ(only(L"hero")->getState(), USTATE_HIDDEN);
  EXPECT_EQ(only(L"Tree")->getState(), USTATE_IDLE);
  EXPECT_FLOAT_EQ(only(L"Tree")->getAngle(), 45.0f);

  const UnitPtr burning = only(L"House", 0);
  // This house is marked both burning and damaged. Both flags are kept, but the fire decides the
  // state.
  EXPECT_EQ(burning->getState(), USTATE_FIRE_IDLE);
  EXPECT_TRUE(burning->isBurning());
  EXPECT_TRUE(burning->isDamaged());
  // No building in the file names BarrierFireAttach; the burning house brings the type into the
  // level's set by itself.
  EXPECT_EQ(game_.getLevelTypes().count(level_.typeId(L"BarrierFireAttach")), 1u);
  const UnitPtr damaged = only(L"House", 1);
  EXPECT_EQ(damaged->getState(), USTATE_HIDDEN) << "falls: the controller hides it";
  EXPECT_FLOAT_EQ(damaged->getFallingDelay(), 2.0f);

  const UnitPtr full = only(L"House", 2);
  // A unit that appears on a cataclysm stays hidden until then.
  EXPECT_EQ(full->getState(), USTATE_HIDDEN);
  EXPECT_EQ(full->getAppearOnCataclysm(), 2);
  EXPECT_EQ(full->getDisappearOnCataclysm(), 1);
  EXPECT_EQ(full->getTriggerCataclysm(), 0);
  EXPECT_EQ(full->getTargetLevel(), 1);
  EXPECT_EQ(full->getTargetType(), 2);
  EXPECT_EQ(full->getMaxLevel(), 1);
  EXPECT_EQ(full->getProductionOffset(), Engine::cVector2(3.0f, 4.0f));
  // The file gives "first second" and only the first word is kept.
  EXPECT_EQ(full->getBriefId(), "first");
  EXPECT_EQ(full->getGoalCategory(), "homes");
  EXPECT_EQ(full->getViewStateId(), L"red");
  // The pixel position is split into a cell and an offset from the middle of that cell. With cells
  // 20 wide, 115 falls in column 5, whose middle is 110, leaving 5; 33 falls in row 1, whose
  // middle is 30, leaving 3.
  EXPECT_EQ(full->getCell(), cPoint(5, 1));
  EXPECT_EQ(full->getCellOffset(), Engine::cVector2(5.0f, 3.0f));
  ASSERT_TRUE(full->getFreeCells());
  EXPECT_EQ(full->getFreeCells()->size(), 2u) << "a cell off the field is left out";
  EXPECT_EQ(test::errorLogLines(offField), offFieldBefore + 1);
  EXPECT_EQ(game_.getLayoutGrid().getFlags(cPoint(5, 5)), 0);
  EXPECT_EQ(game_.getPathGrid().getFlags(cPoint(5, 5)), 0) << "hidden: its FreeCell 0 does not block";
  ASSERT_EQ(full->getCameOffsetPoints().size(), 1u);
  EXPECT_EQ(full->getCameOffsetPoints()[0].wayPoints.size(), 1u);
  ASSERT_EQ(full->getTutorialTips().size(), 1u);
  const auto& timed = cTutorial::instance().getTimedTips();
  // A tip with a start time is also entered in the tutorial's list of timed tips. That list holds
  // plain pointers to the same objects the unit owns, so the comparison is by address.
  EXPECT_NE(std::find(timed.begin(), timed.end(), full->getTutorialTips()[0].get()), timed.end());

  const UnitPtr flood = only(L"BarrierFlood");
  // The flood barrier has no view state id in the file; it takes the FloodId of the level,
  // "water".
  EXPECT_EQ(flood->getViewStateId(), L"water");
  EXPECT_EQ(flood->getState(), USTATE_HIDDEN);
  EXPECT_EQ(game_.getBarrierFlood(), flood);
  // BackGroundTree is not a defined type, yet it does not stop the level as an undefined type like
  // Castle does. It is passed over without making a unit, and so is the building that has no Type.
  EXPECT_EQ(units(L"BackGroundTree").size(), 0u);

  const int brick = resource(L"Brick");
  // FallingCount fills in only where the level's own amount is zero: level 0 has Brick 0 and takes
  // 5, level 1 has Brick 3 and keeps it despite the 9. Level 2 yields nothing, so there is no
  // resource the count could apply to.
  EXPECT_EQ(only(L"Pile", 0)->getResources().getAmount(brick), 5);
  EXPECT_EQ(only(L"Pile", 1)->getResources().getAmount(brick), 3);
  EXPECT_TRUE(only(L"Pile", 2)->getResources().getAmounts().empty());
  // A pile holds one resource even if its level lists two. Level 3 names Brick first, but Steel
  // has the smaller id and is taken with its own amount, 8.
  EXPECT_EQ(only(L"Pile", 3)->getResources().getAmounts().size(), 1u);
  EXPECT_EQ(only(L"Pile", 3)->getResources().getAmount(resource(L"Steel")), 8) << "the smallest id comes first";

  const UnitPtr base = only(L"Base");
  EXPECT_EQ(game_.getBase(), base);
  // The position of the base's first CameOffsetPoints entry becomes the point where heroes leave
  // the base.
  EXPECT_EQ(game_.getBaseExitPoint(), Engine::cVector2(15.0f, -5.0f));
  // The two are the house with a FallingTime and the base, which falls in at the start without
  // being told to in the file.
  EXPECT_EQ(test::countFalling(game_.getController()), 2u);
  EXPECT_EQ(test::countFalling(game_.getController(), L"Base"), 1u);
  // Id 0 is Base, the first type named in Units.xml.
  EXPECT_EQ(game_.getLevelTypes().count(0), 1u);
  EXPECT_EQ(game_.getLevelTypes().count(level_.typeId(L"Pile")), 1u);
}

// A base without CameOffsetPoints leaves the exit point at (0, 0) and still falls in at the start.
TEST_F(GameLevelTest, BaseWithoutRoutesKeepsTheExitPoint) {
  game_.startLevel(4);
  EXPECT_EQ(game_.getBaseExitPoint(), Engine::cVector2(0.0f, 0.0f));
  EXPECT_EQ(test::countFalling(game_.getController(), L"Base"), 1u);
}

// A building's FreeCells without children is as none: the unit gets no
// free-cell map and no cell of either grid changes.
TEST_F(GameLevelTest, EmptyFreeCellsOfABuildingGiveNoMapAndFreeNothing) {
  game_.startLevel(36);
  const std::vector<UnitPtr> houses = units(L"House");
  ASSERT_EQ(houses.size(), 2u);
  // An empty pointer here, not an empty map: code that uses a unit's cells tests the pointer to
  // see whether it has any.
  EXPECT_FALSE(houses[0]->getFreeCells());
  ASSERT_TRUE(houses[1]->getFreeCells());
  EXPECT_EQ(houses[1]->getFreeCells()->size(), 1u);
  // The level frees no cells of its own: only the second house's cell is free.
  const cCellGrid& grid = game_.getLayoutGrid();
  // Goes over the whole layout grid, so a cell freed by mistake anywhere fails the comparison, not
  // just one next to the houses.
  std::vector<cPoint> free;
  for (int x = 0; x < grid.getWidth(); ++x) {
    for (int y = 0; y < grid.getHeight(); ++y) {
      if (grid.isFlagClear(cPoint(x, y), 1)) free.push_back(cPoint(x, y));
    }
  }
  EXPECT_EQ(free, (std::vector<cPoint>{cPoint(5, 5)}));
}

TEST_F(GameLevelTest, LevelsTheGameCannotPlayAreRefused) {
  // Levels count from 0, so a House with two upgrade levels may stand at 0 or 1 and level 2 is
  // refused. That holds as well in level 26, where the building brings two upgrade levels of its
  // own.
  const std::pair<int, const char*> cases[] = {
      {20, "\"Castle\" is not defined"},
      {21, "\"House\" has level 2 outside its 2 upgrade levels"},
      {22, "\"House\" has level -1"},
      {23, "tip type 3"},
      {26, "\"House\" has level 2 outside its 2 upgrade levels"},
      // Every save of such a level would be refused when resumed.
      {27, "event type 6"},
      // The tooltip that explains a missing amount would overflow on them.
      {28, "count -2147483648"},
      {29, "count 2147483647"},
      // The mark of a unit that has left the level.
      {33, "DisappearOnCataclysm -5"},
      // A worker takes a way point's angle as its facing; no save could hold it.
      {39, "CameOffsetPoints Angle"},
      // Upgrade levels given for a building: as many as its template has.
      {30, "Level building \"House\": Upgrades gives 3 upgrade levels where the unit type \"House\" has 2 upgrade "
           "levels."},
      {31, "Level building \"House\": FireUpgrades gives 2 upgrade levels where the unit type \"FakeFireBarrier\" "
           "has 1 upgrade level."},
      {32, "Level building \"House\": RepairUpgrades gives 0 upgrade levels where the unit type "
           "\"FakeDamagedUnit\" has 1 upgrade level."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // A new game for each case, so that nothing a refused start has already loaded can influence
    // the next one.
    level_.stop();
    Game& game = level_.start();
    const std::string text = test::thrownAs<Engine::cDataFileRefusal>([&] { game.startLevel(c.first); });
    // rfind with position 0 matches at the beginning only, so the text must start with the file's
    // name and not just contain it.
    EXPECT_EQ(text.rfind("Levels/n" + std::to_string(c.first) + ".xml", 0), 0u) << text;
    EXPECT_NE(text.find(c.second), std::string::npos) << text;
  }
}

namespace {

// The levels of the refusal tests, with room in the level list for a save of each.
class GameLevelResumeTest : public GameLevelTest {
protected:
  // The level list is made long enough for the numbers used here, as the default is a single
  // level. The profile is started at once because the save path is built from its id.
  GameLevelResumeTest() : GameLevelTest("<LevelsCount>46</LevelsCount>") { level_.rig.startProfile(L"Ann"); }

  // Writes a save of level (nothing placed yet) as the player's; answers its bytes.
  std::vector<uint8_t> saveOf(int level) {
    // Only sets the number and saves, without starting the level: startLevel would refuse most of
    // these files, so this is the way to get a save that points at one. The current game is
    // stopped first and the new one before the bytes are read.
    level_.stop();
    Game& game = level_.start();
    game.setLevelNumber(level);
    game.saveLevel();
    level_.stop();
    return fileBytes(level_.config.getSavePath());
  }
  std::vector<uint8_t> fileBytes(const std::string& path) {
    // Opened as binary so that the bytes arrive unchanged. A file that cannot be opened gives an
    // empty vector, which is why callers check that the save is not empty before comparing it.
    std::ifstream file(level_.rig.dataFolder() + "/" + path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
};

} // namespace

// A resumed level takes its buildings' cells and goals from the level file and
// the save together; data that a resume could not bring back as it was left
// is refused at the start, naming the building, and so is a Continue of a save
// of it (a save taken before the level file was edited): the save is set aside.
TEST_F(GameLevelResumeTest, LevelsAResumeCouldNotBringBackAreRefused) {
  const std::pair<int, const char*> cases[] = {
      // A cell freed by one of them would come back blocked by the other.
      {40, "building 3 of Buildings (type \"House\") shares the cell (6, 6) with building 1"},
      // Shut at level 1, the gate stays shut at level 2; a resume cannot tell.
      {41, "building 1 of Buildings (type \"Gate\") has own cells and may stand at level 2, whose FreeCell is 2"},
      // Never raised past its MaxLevel, it still stands at its Level.
      {45, "building 1 of Buildings (type \"Gate\") has own cells and may stand at level 2"},
      // Every pile that fell again would come back as a goal of its own.
      {42, "building 1 of Buildings (type \"Pile\") falls again (FallingDelay 4) and has a goal (TargetType 3)"},
      // Only the last is the level's; the first would rise after a resume.
      {43, "building 3 of Buildings (type \"BarrierFlood\") is a second flood barrier"},
  };
  // Can be fetched once for all cases, as the path depends on the profile and not on the level.
  const std::string savePath = level_.config.getSavePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // The start of the expected text. It is used three times: for the refused start, for the
    // refused resume and inside the log line.
    const std::string file = "Levels/n" + std::to_string(c.first) + ".xml: ";
    level_.stop();
    // The fresh start is tried first and must fail by itself, before there is a save of this
    // level.
    std::string text = test::thrownAs<Engine::cString<std::string>>([&] { level_.start().startLevel(c.first); });
    EXPECT_EQ(text.rfind(file, 0), 0u) << text;
    EXPECT_NE(text.find(c.second), std::string::npos) << text;

    // The bytes are kept to be compared with the file that is set aside.
    const std::vector<uint8_t> save = saveOf(c.first);
    ASSERT_FALSE(save.empty());
    // The log says what refused the Continue: the level file, not the save.
    const std::string logged = savePath + ": its level file refuses a resume (" + file + c.second;
    // Both counts are taken just before the resume. Afterwards the refusal must have been logged
    // exactly once and the line for a damaged save not at all, since the fault lies in the level
    // file.
    const size_t refusals = test::errorLogLines(logged);
    const size_t damaged = test::errorLogLines("the level save is damaged");
    text = test::thrownAs<cSaveFormatError>([&] { level_.start().loadSavedLevel(); });
    EXPECT_NE(text.find(file + c.second), std::string::npos) << text;
    EXPECT_EQ(test::errorLogLines(logged), refusals + 1) << test::errorLogText();
    EXPECT_EQ(test::errorLogLines("the level save is damaged"), damaged);
    // The save no longer counts as the player's game, but nothing of it is lost: the .bad file
    // beside it holds the same bytes.
    EXPECT_FALSE(level_.config.savedGameExists());
    EXPECT_EQ(fileBytes(savePath + ".bad"), save) << "set aside whole";
  }
  level_.stop();
  Game& game = level_.start();
  // The counterpart of the refused levels: a gate whose MaxLevel of 1 keeps it from the last
  // level, a goal pile that falls once, and a pile that falls again without being a goal. It has
  // to start, save and resume, and its save must stay in place.
  game.startLevel(44);
  EXPECT_EQ(game.getUnitsByType().size(), 3u);
  saveOf(44);
  EXPECT_NO_THROW(level_.start().loadSavedLevel());
  EXPECT_TRUE(level_.config.savedGameExists());
}

// A level file the reader refuses is named once, as the game opened it, on a
// fresh start and on the fresh start after a Continue it refused.
TEST_F(GameLevelResumeTest, UnreadableLevelFileIsNamedOnceAsTheGameOpenedIt) {
  const std::string expected = "Levels/n38.xml: unclosed token line 2 char 0";
  level_.stop();
  EXPECT_EQ(test::thrownAs<Engine::cDataFileRefusal>([&] { level_.start().startLevel(38); }), expected);

  ASSERT_FALSE(saveOf(38).empty());
  // The same game object is used for both steps: the resume fails, then the fresh start on it has
  // to give the full reason again and not one changed by the failed resume.
  Game& resumed = level_.start();
  EXPECT_ANY_THROW(resumed.loadSavedLevel());
  EXPECT_EQ(test::thrownAs<Engine::cDataFileRefusal>([&] { resumed.startLevel(38); }), expected);
}

namespace {

// Neither FakeFireBarrier nor FakeDamagedUnit is defined here. There is no base type either, so
// the configuration builds without a hero.
const char* const kUnitsWithoutTemplates =
    "<Units><Unit Name=\"House\" Category=\"service\"><Upgrades><L/><L/></Upgrades></Unit></Units>";

class GameLevelWithoutTemplatesTest : public GameLevelTest {
protected:
  GameLevelWithoutTemplatesTest() : GameLevelTest("", kUnitsWithoutTemplates) {}
};

} // namespace

TEST_F(GameLevelWithoutTemplatesTest, BurningAndDamagedNeedTheirTemplates) {
  // Level 24 has a burning house and level 25 a damaged one. Each is refused with the name of the
  // template it lacks, so the two are checked separately.
  for (const auto& c : {std::make_pair(24, "FakeFireBarrier"), std::make_pair(25, "FakeDamagedUnit")}) {
    SCOPED_TRACE(c.first);
    level_.stop();
    Game& game = level_.start();
    const std::string text = test::thrownAs<Engine::cDataFileRefusal>([&] { game.startLevel(c.first); });
    EXPECT_NE(text.find(c.second), std::string::npos) << text;
  }
}

// Sets every field to something other than its usual value and then looks at the copy. Fire,
// briefing id and goal category are left behind; a new unit field that a clone should carry needs
// a line in both halves.
TEST_F(GameLevelTest, CloneCopiesTheListedFieldsOnly) {
  // Adds the source at level 1 with a highest level of 2 and in the producing state, so that the
  // hidden state of the copy cannot have been taken over from it.
  const UnitPtr source = game_.addUnit(level_.typeId(L"Pile"), 1, 2, USTATE_PRODUCE, 30.0f,
                                       Engine::cVector2(55.0f, 47.0f), test::LevelRig::cells({cPoint(2, 2)}), L"v");
  source->setTargetLevel(2);
  source->setTargetType(1);
  source->setAppearOnCataclysm(3);
  source->setDisappearOnCataclysm(4);
  source->setTriggerCataclysm(5);
  source->getCameOffsetPoints().resize(2);
  source->setProductionOffset(Engine::cVector2(1.0f, 2.0f));
  source->setFallingDelay(1.5f);
  source->setHeight(6.0f);
  source->getResources().insert(resource(L"Brick"), 4);
  source->setBurning(true);
  source->setBriefId("b");
  source->setGoalCategory("g");
  const UnitPtr copy = game_.cloneUnit(source);
  EXPECT_EQ(copy->getTypeId(), source->getTypeId());
  EXPECT_EQ(copy->getLevel(), 1);
  EXPECT_EQ(copy->getMaxLevel(), 2);
  EXPECT_EQ(copy->getState(), USTATE_HIDDEN) << "appears on a cataclysm";
  EXPECT_FLOAT_EQ(copy->getAngle(), 30.0f);
  EXPECT_EQ(copy->getCell(), source->getCell());
  EXPECT_EQ(copy->getCellOffset(), source->getCellOffset());
  // Compares the pointers: both units hold the same map of free cells, so a change made through
  // one is seen through the other.
  EXPECT_EQ(copy->getFreeCells(), source->getFreeCells());
  EXPECT_EQ(copy->getViewStateId(), L"v");
  EXPECT_EQ(copy->getTargetLevel(), 2);
  EXPECT_EQ(copy->getTargetType(), 1);
  EXPECT_EQ(copy->getAppearOnCataclysm(), 3);
  EXPECT_EQ(copy->getDisappearOnCataclysm(), 4);
  EXPECT_EQ(copy->getTriggerCataclysm(), 5);
  EXPECT_EQ(copy->getCameOffsetPoints().size(), 2u);
  EXPECT_EQ(copy->getProductionOffset(), Engine::cVector2(1.0f, 2.0f));
  EXPECT_FLOAT_EQ(copy->getFallingDelay(), 1.5f);
  EXPECT_FLOAT_EQ(copy->getHeight(), 6.0f);
  EXPECT_EQ(copy->getResources().getAmount(resource(L"Brick")), 4);
  EXPECT_FALSE(copy->isBurning());
  EXPECT_EQ(copy->getBriefId(), "");
  EXPECT_EQ(copy->getGoalCategory(), "");
  // A cloned hero is hidden even though it waits for no cataclysm.
  EXPECT_EQ(game_.cloneUnit(level_.add(L"hero", 0, cPoint(1, 1)))->getState(), USTATE_HIDDEN);
}

// --- the fresh start -----------------------------------------------------------

TEST_F(GameLevelTest, GivenFileIsPlayedUnderTheGivenNumber) {
  // The engine's command-line path no longer decides what a start plays.
  CGameEngine::instance().setLevelPath(L"Levels/n7.xml");
  game_.startLevel(-1, L"custom/lvl.xml");
  EXPECT_EQ(game_.getLevelPath(), L"custom/lvl.xml");
  EXPECT_EQ(game_.getLevelNumber(), -1);
  EXPECT_EQ(game_.getStock().getAmount(resource(L"Steel")), 9);
  EXPECT_FALSE(game_.getBase());
}

// Follows a fresh start in its order: the level is loaded, the view is built, then the heroes are
// spawned. Spawning comes last because it parks the heroes at the base that the level file has
// placed.
TEST_F(GameLevelTest, LevelSevenReadsItsFileAndSpawnsHeroesParked) {
  EXPECT_EQ(getLevelPath(7), L"Levels/n7.xml");
  game_.startLevel(7);
  EXPECT_EQ(game_.getLevelPath(), L"Levels/n7.xml");
  EXPECT_EQ(game_.getLevelNumber(), 7);
  EXPECT_TRUE(game_.getStock().getAmounts().empty());
  test::writeStatusPanelLayout();
  cStatusPanel panel(level_.levelView);
  game_.getStock().insert(resource(L"Money"), 3);  // no signal: only the view's build writes it
  game_.initLevelView();
  EXPECT_EQ(counterText(panel, L"MoneyCount"), L"3");
  game_.spawnHeroes();
  const std::vector<UnitPtr> heroes = units(L"hero");
  // The base stands at level 2 and gets three heroes, one for each place used on its row: 21, 22
  // and 23.
  ASSERT_EQ(heroes.size(), 3u);
  for (size_t i = 0; i < heroes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(game_.isParked(heroes[i]));
    EXPECT_EQ(heroes[i]->getState(), USTATE_IDLE) << "parking leaves them idle";
    EXPECT_EQ(heroes[i]->getCellOffset(), Engine::cVector2(21.0f + i, 0.0f));
  }
}

// With no base there is nowhere to park, so the call does nothing and does not fail.
TEST_F(GameLevelTest, WithoutBaseNoHeroes) {
  game_.spawnHeroes();
  EXPECT_TRUE(units(L"hero").empty());
}

TEST_F(GameLevelTest, ErrorsOfWhatALevelFileNamesNameTheLevelFileToo) {
  // A wide text error of the file comes out as the file's refusal too.
  const std::string wide = test::thrownAs<Engine::cDataFileRefusal>([&] { game_.startLevel(34); });
  EXPECT_EQ(wide.rfind("Levels/n34.xml: ", 0), 0u) << wide;
  EXPECT_NE(wide.find("sXotted"), std::string::npos) << wide;

  level_.stop();
  Game& game = level_.start();
  // Here the fault is in a copy attribute that points to a document that does not exist. The text
  // starts with the level file that holds the attribute and also names the document.
  const std::string text = test::thrownAs<Engine::cDataFileRefusal>([&] { game.startLevel(35); });
  EXPECT_EQ(text.rfind("Levels/n35.xml: ", 0), 0u) << text;
  EXPECT_NE(text.find("gone.xml"), std::string::npos) << text;

  // A background picture nothing answers would be a white box over the field.
  test::FakeFrameSource frames;
  // Switched on before the new game starts, so that the picture asked for while loading level 37
  // is refused.
  frames.refuseMissing = true;
  level_.stop();
  Game& third = level_.start();
  const std::string picture = test::thrownAs<Engine::cDataFileRefusal>([&] { third.startLevel(37); });
  EXPECT_EQ(picture.rfind("Levels/n37.xml: ", 0), 0u) << picture;
  EXPECT_NE(picture.find("Textures/none.png"), std::string::npos) << picture;
}

// The file is looked for before the game takes over the new path, so after the failure the path is
// still empty.
TEST_F(GameLevelTest, MissingLevelFileFailsBeforeAnythingChanges) {
  EXPECT_ANY_THROW(game_.startLevel(99));
  EXPECT_TRUE(game_.getLevelPath().empty());
}

// Plays the demo data through the same three calls as a real start, without the fixture, because
// it brings its own set of files.
TEST(GameDemoLevelTest, StartsFreshEndToEnd) {
  test::LevelRig level(test::demoLevelFiles());
  Game& game = level.start();
  game.startLevel(1);
  game.initLevelView();
  game.spawnHeroes();
  // Counted after the heroes are spawned, so they are among the 13.
  EXPECT_EQ(game.getUnitsByType().size(), 13u);
  ASSERT_TRUE(game.getBase());
  EXPECT_EQ(game.getBase()->getTypeName(), L"Camp");
  EXPECT_EQ(game.getBase()->getAttaches().size(), 2u);
  EXPECT_EQ(game.getBaseExitPoint(), Engine::cVector2(20.0f, 10.0f));
  ASSERT_TRUE(game.getBarrierFlood());
  EXPECT_EQ(game.getBarrierFlood()->getViewStateId(), L"flood");
  EXPECT_FLOAT_EQ(game.getSilverTime(), 112.5f);
  EXPECT_EQ(game.getCataclysms().size(), 1u);
  EXPECT_EQ(game.getStock().getAmount(level.config.getResourceNames().getId(L"Money")), 100);
  const auto piles = game.getUnitsByType().equal_range(level.typeId(L"BrickPile"));
  // Checked before the iterator is used: for an empty range, reading first would be reading past
  // the entries of that type.
  ASSERT_NE(piles.first, piles.second);
  EXPECT_EQ(piles.first->second->getResources().getAmount(level.config.getResourceNames().getId(L"Brick")), 6);
  // Through the gap in the wall, from the base to the goat.
  const auto goats = game.getUnitsByType().equal_range(level.typeId(L"Goat"));
  ASSERT_NE(goats.first, goats.second);
  const auto route = game.findHeroPath(goats.first->second, nullptr);
  EXPECT_TRUE(std::get<0>(route));
  ASSERT_TRUE(std::get<1>(route));
  // The route has to contain the cell of the gap, since a path that reached the goat without it
  // would have gone through the wall.
  EXPECT_NE(std::find(std::get<1>(route)->begin(), std::get<1>(route)->end(), cPoint(20, 15)),
            std::get<1>(route)->end());
}
