// Game: the one level, its grids and overlay, the secondary mouse button, the
// unit registry, field geometry and routes.
#include "game/model/Game.h"

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/scene/ArrowHint.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/Goal.h"
#include "fakes/FakeGameController.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitView.h"
#include "support/game/LevelEvents.h"
#include "support/ErrorLog.h"
#include "support/ThrownText.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "engine/ui/Form.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/StatusPanel.h"
#include "support/game/StatusPanelLayout.h"
#include "support/game/GameControllerAccess.h"

namespace {

// The unit records are tuned to the tests below. Mill's three levels carry FreeCell 0, 1 and 2,
// and the chain House, Shovel, Bucket, Rope is one link longer than registerUnitType follows.
// Changing an attribute here shifts expected values elsewhere.
test::GameDataFiles gameFiles() {
  test::GameDataFiles files;
  // The bonus values act as factors on the walking speeds: 2 times 3 gives the hero 6, and 1 times
  // 5 gives the man 5.
  files.game = "<Game><HeroSpeed>2</HeroSpeed><HeroSpeedMan>1</HeroSpeedMan>"
               "<kHeroBonusSpeed>3</kHeroBonusSpeed><kManBonusSpeed>5</kManBonusSpeed></Game>";
  files.startPoint = "<StartPoint><Parking><R pos1=\"0 0\"/><R pos1=\"0 0\"/><R pos1=\"0 0\"/></Parking></StartPoint>";
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/><L FreeCell=\"2\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"House\" Category=\"service\" Attach=\"Shovel\"><Upgrades><L FreeCell=\"0\"/><L/></Upgrades></Unit>"
      "<Unit Name=\"Shovel\" Category=\"attach\" Attach=\"Bucket\"/>"
      "<Unit Name=\"Bucket\" Category=\"attach\" Attach=\"Rope\"/>"
      "<Unit Name=\"Rope\" Category=\"attach\"/>"
      "<Unit Name=\"Fence\" Category=\"barrier\" Attach=\"Rope\"/>"
      "<Unit Name=\"Cow\" Category=\"animal\"/>"
      "<Unit Name=\"Tree\" Category=\"ambient\"/>"
      "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
      "<Unit Name=\"Road\" Category=\"road\"/>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\" Attach=\"Hose\"/>"
      "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\" Attach=\"Wrench\"/>"
      "<Unit Name=\"Hose\" Category=\"attach\"/>"
      "<Unit Name=\"Wrench\" Category=\"attach\"/>"
      "</Units>";
  return test::withLevelLayouts(files);
}

// Each test gets a freshly started level from the same data files. Since a second Game is refused
// while one exists, tests work on game_ and do not build their own.
class GameTest : public ::testing::Test {
protected:
  GameTest() : level_(gameFiles()), game_(level_.start()) { test::errorLogText(); }

  // Frees the cells of the rectangle in both grids.
  void open(int left, int top, int right, int bottom) {
    // Flags of 0 mean a free cell. Both corners belong to the rectangle, so open(2, 3, 4, 3) frees
    // three cells. The grids are separate: opening one alone would leave the overlay or some route
    // searches with blocked ground.
    for (cCellGrid* grid : {&game_.getPathGrid(), &game_.getLayoutGrid()}) {
      grid->setRectFlags(cPoint(left, top), cPoint(right, bottom), 0);
    }
  }

  size_t overlayPictures() { return game_.getFreeCellOverlay()->getChildren().size(); }

  // Must stay declared before game_: members are initialised in declaration order, and game_ is
  // bound to what level_.start() returns.
  test::LevelRig level_;
  Game& game_;
};

} // namespace

// --- the object -------------------------------------------------------------

TEST_F(GameTest, SecondInstanceIsRefused) {
  // The fixture's level already holds the one Game, so the constructor has to throw. The next
  // check makes sure the failed attempt did not replace or clear the pointer that getGame()
  // returns.
  EXPECT_EQ(test::thrownText([] { Game second; }), "Object already exist.");
  EXPECT_EQ(getGame(), &game_);
}

TEST_F(GameTest, BothGridsAreSizedAndBlocked) {
  const cPoint size = level_.config.MapSize;
  for (cCellGrid* grid : {&game_.getPathGrid(), &game_.getLayoutGrid()}) {
    ASSERT_EQ(grid->getWidth(), size.x);
    ASSERT_EQ(grid->getHeight(), size.y);
    // The two opposite corners and one inner cell stand for the whole field. The last valid cell
    // is size minus one on both axes.
    for (const cPoint cell : {cPoint(0, 0), cPoint(size.x - 1, size.y - 1), cPoint(7, 3)}) {
      EXPECT_EQ(grid->getFlags(cell), cCellGrid::Blocked);
    }
  }
  EXPECT_FALSE(game_.getObstacleArrow()->getVisibleFlag());
}

TEST_F(GameTest, OverlayShowsFreeCellsAndKeepsItsVisibility) {
  game_.buildFreeCellOverlay();
  EXPECT_FALSE(game_.getFreeCellOverlay()->getVisibleFlag());
  EXPECT_EQ(overlayPictures(), 0u);

  // Columns 2 to 4 of row 3 are three cells, which gives the three pictures expected below.
  open(2, 3, 4, 3);
  game_.getFreeCellOverlay()->show();
  // The overlay is fetched again through game_ after each invalidate and no pointer is kept, so
  // the checks hold even if the refresh puts another view in its place.
  game_.getPathGrid().invalidate();
  EXPECT_TRUE(game_.getFreeCellOverlay()->getVisibleFlag());
  ASSERT_EQ(overlayPictures(), 3u);
  auto* first = dynamic_cast<Engine::cControl*>(*game_.getFreeCellOverlay()->getChildren().begin());
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->getDeep(), 2005.0f);

  game_.getFreeCellOverlay()->hide();
  // A refresh through the layout grid has to leave a hidden overlay hidden, just as the path
  // grid's refresh above left a shown one shown.
  game_.getLayoutGrid().invalidate();
  EXPECT_FALSE(game_.getFreeCellOverlay()->getVisibleFlag());
  EXPECT_EQ(overlayPictures(), 0u) << "made only when shown";
  // The earlier three cells are still open, so one more makes four. No invalidate follows here:
  // show() itself has to read the grid.
  open(5, 5, 5, 5);
  game_.getFreeCellOverlay()->show();
  EXPECT_EQ(overlayPictures(), 4u) << "from the grid as it is when shown";
  // Discarded views wait in the delete queue and are not destroyed on the spot. Two invalidate
  // calls came before this point, and two views are expected in the queue.
  EXPECT_EQ(Engine::cView::getDeleteQueue().size(), 2u);
}

// The last argument of getCellSpeed picks the walker: false reads the hero's speed, true the
// man's. The two bonus flags must not affect each other.
TEST_F(GameTest, WalkingSpeedsFollowTheBonusFlags) {
  cCellGrid& grid = game_.getPathGrid();
  EXPECT_FLOAT_EQ(grid.getCellSpeed(1, 1, false), 2.0f);
  game_.setBonusSpeedHero(true);
  EXPECT_FLOAT_EQ(grid.getCellSpeed(1, 1, false), 6.0f);
  EXPECT_FLOAT_EQ(grid.getCellSpeed(1, 1, true), 1.0f);
  game_.setBonusSpeedMan(true);
  EXPECT_FLOAT_EQ(grid.getCellSpeed(1, 1, true), 5.0f);
  game_.setBonusSpeedHero(false);
  // The man's bonus is still on here, yet the hero is back at 2. Reading it from the layout grid
  // shows that both grids follow the same flags.
  EXPECT_FLOAT_EQ(game_.getLayoutGrid().getCellSpeed(1, 1, false), 2.0f);
}

TEST_F(GameTest, SecondaryButtonClearsTheWaitingGoals) {
  test::UiInputRig input;
  game_.initLevelView();
  const UnitPtr road = level_.add(L"Road", 0, cPoint(2, 2));
  GameController& controller = game_.getController();
  int clears = 0;
  // One waiting goal before each press; a press that clears takes it away.
  auto press = [&](int button, bool down) {
    // The list is refilled only when empty, so a press that clears nothing leaves its goal for the
    // next one, and an empty list after the frame can only mean that this press cleared it.
    if (controller.getGoals().empty()) {
      GameControllerAccess::goals(controller).push_back(boost::make_shared<Goal>(road, cGameResources()));
    }
    input.devices->mouseButton(button, down);
    // The button state set on the devices reaches the game when a frame is run, so the goals may
    // be checked only after it.
    input.frame();
    if (controller.getGoals().empty()) ++clears;
  };
  press(0, true);
  press(0, false);
  EXPECT_EQ(clears, 0);
  // Button 1 is the secondary button while the buttons are not swapped. The clearing happens on
  // the press itself, without waiting for the release.
  press(1, true);
  EXPECT_EQ(clears, 1);
  // Button 1 is let go before the swap so that it is not still held when the meaning of the
  // buttons changes. After the swap button 0 is the secondary one, and pressing it clears the
  // goals.
  input.devices->mouseButton(1, false);
  input.devices->setButtonsSwapped(true);
  press(0, true);
  EXPECT_EQ(clears, 2);
  press(0, false);

  // Released without leaving: the input service must not reach the old level.
  level_.stop();
  // The devices are driven directly because the press helper would read the controller of the
  // level that has just been stopped.
  input.devices->mouseButton(0, true);
  input.frame();
  EXPECT_EQ(clears, 2);
}

TEST_F(GameTest, LevelViewShowsTheStockAndRefreshesOnChange) {
  // The layout is written before the panel is constructed, and the panel exists before
  // initLevelView(), whose build fills in its counters.
  test::writeStatusPanelLayout();
  cStatusPanel panel(level_.levelView);
  const int money = level_.config.getResourceNames().getId(L"Money");
  game_.getStock().insert(money, 2);  // no signal: only the view's build writes it
  game_.initLevelView();
  Engine::cText* counter = game_.getResourceCounterText();
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(counter->getVisibleFlag());
  EXPECT_EQ(counter->getPosition(), Engine::cVector2(512.0f, 688.0f));
  // The prototype stays hidden while the counter text checked above is visible.
  EXPECT_FALSE(game_.getResourceTextPrototype()->getVisibleFlag());
  EXPECT_FLOAT_EQ(game_.getResourceTextPrototype()->getDeep(), 8040.0f);
  auto* counters = dynamic_cast<Engine::cForm*>(panel.findSubView(L"Resources"));
  ASSERT_NE(counters, nullptr);
  auto* moneyCount = dynamic_cast<Engine::cText*>(counters->findSubView(L"MoneyCount"));
  ASSERT_NE(moneyCount, nullptr);
  EXPECT_EQ(moneyCount->getText(), L"2");
  EXPECT_EQ(panel.getAimSlots()[0]->getVisibleFlag(), false) << "no aims: no slot";
  cGameResources more;
  more.insert(money, 5);
  // Adding through += reaches the view without another build: the 2 already in stock plus 5 gives
  // 7. The plain insert at the start of the test raises no such signal.
  game_.getStock() += more;
  EXPECT_EQ(moneyCount->getText(), L"7");
}

// --- the registry -------------------------------------------------------------

TEST_F(GameTest, AddUnitWiresItsSlotsByKind) {
  // The slots show through what they do: a press of a unit the player serves
  // reaches the tooltips, a level change and a barrier's end start the unit's
  // cataclysm, and a base's rise adds a hero.
  struct Case {
    const wchar_t* type;
    bool pressable;     // its press reaches the tooltips
    size_t cataclysms;  // started by its level change and, for a barrier, its end
    bool clickAnswers;  // its click orders a goal or tells a problem ("nothing to do" for the quiet kinds)
  };
  // BarrierFlood is the one row with two cataclysms, since its disappearance starts a second one
  // after the level change. It is also the one whose click gives no answer. The hero answers a
  // click although its press does not reach the tooltips.
  const Case cases[] = {
      {L"Cow", true, 1, true},    {L"Mill", true, 1, true},     {L"hero", false, 1, true},
      {L"Tree", false, 1, true},  {L"Shovel", false, 1, true},  {L"BarrierFlood", false, 2, false},
      {L"Base", true, 1, true},
  };
  size_t problems = 0;
  // The slot captures problems by reference. The scoped connection is declared after the counter,
  // so it is destroyed first and the signal cannot write to a dead variable.
  boost::signals2::scoped_connection problemCount = game_.getController().unitProblemSignal.connect([&](UnitPtr, UnitProblem) { ++problems; });
  // The units below are set to trigger cataclysm 0, so the list needs one entry for that index to
  // be valid.
  game_.getCataclysms().resize(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.type));
    // Started cataclysms pile up across the cases, so each case compares its count with the number
    // at its own start.
    const size_t quakesBefore = test::cataclysmIndexes(game_.getController()).size();
    const UnitPtr unit = level_.add(c.type, 0, cPoint(3, 3));
    unit->setTriggerCataclysm(0);
    auto* view = unit->getView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLayer(), 5);
    EXPECT_TRUE(view->getVisibleFlag());
    EXPECT_TRUE(view->getEnabledFlag());
    const size_t goalsBefore = game_.getController().getGoals().size();
    const size_t problemsBefore = problems;
    view->clickSignal(view);
    // Either a new goal or a reported problem counts as an answer, because which of the two a
    // click leads to depends on the type.
    EXPECT_EQ(game_.getController().getGoals().size() > goalsBefore || problems > problemsBefore, c.clickAnswers);
    // The goal a click may have ordered is dropped so that it cannot carry over into the following
    // steps or the next case.
    game_.getController().clearGoalsList();
    TooltipManager* tooltips = TooltipManager::instance();
    view->pressSignal(view);
    EXPECT_EQ(tooltips->getHoveredUnit() == unit, c.pressable);
    view->releaseSignal(view);
    EXPECT_FALSE(tooltips->getHoveredUnit());
    // Held again, the unit's disappearance lets go of it.
    view->pressSignal(view);
    const bool base = std::wstring(c.type) == L"Base";
    // The base gets one hero before it rises. The level change to 1 adds another, which makes the
    // two attaches checked below.
    if (base) unit->attachUnit(level_.add(L"hero", 0, cPoint(1, 1)));
    unit->setLevel(1, USTATE_IDLE);
    if (base) {
      EXPECT_EQ(unit->getAttaches().size(), 2u) << "a parked hero more";
    }
    unit->disappear();
    EXPECT_FALSE(tooltips->getHoveredUnit());
    EXPECT_EQ(test::cataclysmIndexes(game_.getController()).size() - quakesBefore, c.cataclysms);
  }
  // Roads lie one layer below the other units, which were all checked to be on layer 5.
  EXPECT_EQ(level_.add(L"Road", 0, cPoint(2, 2))->getView()->getLayer(), 4);
}

TEST_F(GameTest, AddUnitPlacesAndIndexesTheUnit) {
  const int mill = level_.typeId(L"Mill");
  // Cells are 20 points wide with centres at 10, 30, 50 and so on. The point (75, 52) falls into
  // cell (3, 2), whose centre is (70, 50), and the remaining (5, 2) becomes the cell offset.
  const UnitPtr unit = game_.addUnit(mill, 1, 2, USTATE_PRODUCE, 90.0f, Engine::cVector2(75.0f, 52.0f),
                                     cUnit::FreeCells(), L"look");
  EXPECT_EQ(unit->getTypeName(), L"Mill");
  EXPECT_EQ(unit->getViewStateId(), L"look");
  EXPECT_EQ(unit->getLevel(), 1);
  EXPECT_EQ(unit->getMaxLevel(), 2);
  EXPECT_EQ(unit->getState(), USTATE_PRODUCE);
  EXPECT_FLOAT_EQ(unit->getAngle(), 90.0f);
  EXPECT_EQ(unit->getCell(), cPoint(3, 2));
  EXPECT_EQ(unit->getCellOffset(), Engine::cVector2(5.0f, 2.0f));
  EXPECT_EQ(game_.getUnitsByType().count(mill), 1u);
  EXPECT_EQ(game_.getUnitsByKind().count(unit->getType()->KindId), 1u);
  EXPECT_TRUE(game_.getUnitsByType().find(mill)->second == unit);
}

// A name can have a type id without having a unit record. The refusal has to name the type and
// leave no entry in the index.
TEST_F(GameTest, AddUnitRefusesATypeWithoutRecord) {
  const int ghost = level_.typeId(L"Ghost");
  const std::string text = test::thrownText([&] { level_.add(L"Ghost", 0, cPoint(1, 1)); });
  EXPECT_NE(text.find("Ghost"), std::string::npos) << text;
  EXPECT_EQ(game_.getUnitsByType().count(ghost), 0u);
}

TEST_F(GameTest, UnitCellsFollowFreeCellLevelsAndHiding) {
  const cPoint a(5, 5), b(6, 5), untouched(7, 5);
  open(5, 5, 7, 5);
  // The unit stands on the third cell, which is not in its list. That cell staying 0 shows that
  // the listed cells are written and not the one the unit stands on.
  const UnitPtr mill = game_.addUnit(level_.typeId(L"Mill"), 0, -1, USTATE_IDLE, 0.0f, game_.cellToScreen(untouched),
                                     test::LevelRig::cells({a, b}), L"");
  cCellGrid& grid = game_.getPathGrid();
  auto flags = [&] { return std::vector<int>{grid.getFlags(a), grid.getFlags(b), grid.getFlags(untouched)}; };
  EXPECT_EQ(flags(), (std::vector<int>{1, 1, 0})) << "FreeCell 0 blocks the listed cells";
  // A building's cells are written to the path grid alone. The layout grid keeps the ground as if
  // the building were not there, which findPathFromBase relies on.
  EXPECT_EQ(game_.getLayoutGrid().getFlags(a), 0);
  // The fast bit is added by hand to show that freeing a cell writes plain 0 and does not merely
  // take away the blocked bit.
  grid.setFlags(a, cCellGrid::Blocked | cCellGrid::Fast);
  mill->setLevel(1, USTATE_IDLE);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0})) << "FreeCell 1 frees them, fast bit gone";
  mill->setLevel(2, USTATE_IDLE);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0})) << "FreeCell 2 leaves them";
  // Level 0 blocks the cells again, so hiding the unit on the next line has something to free.
  mill->setLevel(0, USTATE_IDLE);
  mill->setState(USTATE_HIDDEN);
  EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0})) << "hidden frees them";
  // Leaving the hidden state applies the current level's rule again. At level 0 that is FreeCell
  // 0, which blocks.
  mill->setState(USTATE_IDLE);
  EXPECT_EQ(flags(), (std::vector<int>{1, 1, 0})) << "back from hiding blocks them";
  mill->setLevel(7, USTATE_IDLE);
  EXPECT_EQ(flags(), (std::vector<int>{1, 1, 0})) << "a level beyond the list changes nothing";

  const UnitPtr plain = level_.add(L"Mill", 1, cPoint(9, 9));
  plain->setLevel(0, USTATE_IDLE);
  EXPECT_EQ(grid.getFlags(cPoint(9, 9)), 1) << "no map: its own cell stays as it was";

  // The shared House record loses its levels before the unit is added. Without a level entry there
  // is no FreeCell rule, so adding, hiding and removing the house must leave its listed cell at 0.
  level_.config.getUnitType(level_.typeId(L"House"))->Upgrades.clear();
  const UnitPtr house = game_.addUnit(level_.typeId(L"House"), 0, -1, USTATE_IDLE, 0.0f, game_.cellToScreen(a),
                                      test::LevelRig::cells({untouched}), L"");
  house->setState(USTATE_HIDDEN);
  house->disappear();
  EXPECT_EQ(grid.getFlags(untouched), 0) << "no levels: never touched";
}

TEST_F(GameTest, CellWritesOffTheFieldAreLoggedAndSkipped) {
  const cPoint outside(-1, 500);
  // The log may already hold such lines, so the test counts from here. One bad cell gives one more
  // line, and the rest of the list is still processed.
  const size_t loggedBefore = test::errorLogLines("(-1, 500)");
  const UnitPtr mill = game_.addUnit(level_.typeId(L"Mill"), 0, -1, USTATE_IDLE, 0.0f, game_.cellToScreen({1, 1}),
                                     test::LevelRig::cells({outside, cPoint(2, 2)}), L"");
  EXPECT_EQ(game_.getPathGrid().getFlags(cPoint(2, 2)), 1);
  EXPECT_EQ(test::errorLogLines("(-1, 500)"), loggedBefore + 1);
}

TEST_F(GameTest, DisappearingRemovesExactlyOneEntryOfEachIndex) {
  const int mill = level_.typeId(L"Mill");
  const UnitPtr first = level_.add(L"Mill", 1, cPoint(1, 1));
  const UnitPtr second = level_.add(L"Mill", 1, cPoint(2, 1));
  const UnitPtr third = level_.add(L"Mill", 1, cPoint(3, 1));
  // The type index now reads first, second, third, second. Removal takes the earlier of the two
  // matching entries, which leaves first, third, second.
  game_.getUnitsByType().emplace(mill, second);  // the same unit twice: only one goes
  second->disappear();
  std::vector<UnitPtr> left;
  for (auto range = game_.getUnitsByType().equal_range(mill); range.first != range.second; ++range.first) {
    left.push_back(range.first->second);
  }
  EXPECT_EQ(left, (std::vector<UnitPtr>{first, third, second}));
  // The kind index held each of the three mills once, so two remain.
  EXPECT_EQ(game_.getUnitsByKind().count(first->getType()->KindId), 2u);
  EXPECT_FLOAT_EQ(game_.getObstacleArrowTime(), 0.01f);
}

TEST_F(GameTest, CreateFakeUnitPicksTheAttachType) {
  const UnitPtr base = level_.add(L"Base", 0, cPoint(4, 4));
  // A value other than zero makes it visible that a new attach unit is placed at the base's cell,
  // shifted by the exit point.
  game_.getBaseExitPoint() = Engine::cVector2(3.0f, -2.0f);
  struct Case {
    const char* name;
    const wchar_t* target;
    int level;
    bool burning, damaged;
    const wchar_t* attach;  // null: none
  };
  // The rows also fix the precedence. Fire or damage replaces the target's own attach, so a
  // burning House needs the Hose and not the Shovel, while a mill above level 0 gets the Wrench
  // even when it burns.
  const Case cases[] = {
      {"mill at level 0 has none", L"Mill", 0, false, false, nullptr},
      {"mill above level 0", L"Mill", 1, false, false, L"Wrench"},
      {"own attach", L"House", 0, false, false, L"Shovel"},
      {"burning", L"House", 0, true, false, L"Hose"},
      {"damaged", L"House", 0, false, true, L"Wrench"},
      {"burning mill above 0: the mill rule wins", L"Mill", 1, true, false, L"Wrench"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new hero, because a hero that already carries something gets that same
    // unit back and the target is not looked at.
    const UnitPtr hero = level_.add(L"hero", 0, cPoint(1, 1));
    const UnitPtr target = level_.add(c.target, c.level, cPoint(8, 8));
    target->setBurning(c.burning);
    target->setDamaged(c.damaged);
    const UnitPtr attach = game_.createFakeUnit(hero, target);
    if (c.attach == nullptr) {
      EXPECT_FALSE(attach);
      continue;
    }
    ASSERT_TRUE(attach);
    EXPECT_EQ(attach->getTypeName(), c.attach);
    EXPECT_EQ(hero->getAttach(), attach);
    EXPECT_EQ(attach->getCell(), base->getCell());
    EXPECT_EQ(attach->getCellOffset(), Engine::cVector2(3.0f, -2.0f));
    // The repeated call must create nothing, so the size of the registry is compared as well as
    // the returned unit.
    const size_t units = game_.getUnitsByType().size();
    EXPECT_EQ(game_.createFakeUnit(hero, target), attach) << "already carrying";
    EXPECT_EQ(game_.getUnitsByType().size(), units);
  }
}

TEST_F(GameTest, RegisterUnitTypeFollowsTwoStepsOfTheAttachChain) {
  // House leads to Shovel and Shovel to Bucket, which are the two steps. Rope would be a third and
  // stays out.
  game_.registerUnitType(level_.typeId(L"House"));
  EXPECT_EQ(game_.getLevelTypes(),
            (std::set<int>{level_.typeId(L"House"), level_.typeId(L"Shovel"), level_.typeId(L"Bucket")}));
  // Fence and Rope join the three types from before, which makes five.
  game_.registerUnitType(level_.typeId(L"Fence"));  // one step: Fence and its tool
  EXPECT_EQ(game_.getLevelTypes().count(level_.typeId(L"Rope")), 1u);
  EXPECT_EQ(game_.getLevelTypes().size(), 5u);
}

// A resource belongs to the level when its path contains the name of a registered type. Case
// matters, and text after the name, as in Mill_turn, does no harm.
TEST_F(GameTest, IsLevelResourceMatchesTheLevelsTypeNames) {
  EXPECT_FALSE(game_.isLevelResource("Units/Mill.xml"));
  game_.registerUnitType(level_.typeId(L"Mill"));
  EXPECT_TRUE(game_.isLevelResource("Units/Mill.xml"));
  EXPECT_TRUE(game_.isLevelResource("sounds/Mill_turn.ogg"));
  EXPECT_FALSE(game_.isLevelResource("Units/mill.xml"));
  EXPECT_FALSE(game_.isLevelResource("Units/House.xml"));
}

// --- geometry and routes ----------------------------------------------------------

TEST_F(GameTest, GeometryConvertsBetweenCellsAndPoints) {
  EXPECT_EQ(game_.cellToScreen(cPoint(0, 0)), Engine::cVector2(10.0f, 10.0f));
  // 35 / 20 gives column 1 with its centre at x = 30, so 5 is left over. 12 / 20 gives row 0 with
  // its centre at y = 10, so 2 is left over.
  const auto snap = game_.snapToCell(Engine::cVector2(35.0f, 12.0f));
  EXPECT_EQ(snap.first, cPoint(1, 0));
  EXPECT_EQ(snap.second, Engine::cVector2(5.0f, 2.0f));
  // The division is cut off towards zero, not rounded down: -5 / 20 is -0.25 and gives column 0,
  // while -25 / 20 is -1.25 and gives -1.
  EXPECT_EQ(game_.screenToCell(Engine::cVector2(-5.0f, 10.0f)), cPoint(0, 0));
  EXPECT_EQ(game_.screenToCell(Engine::cVector2(-25.0f, 10.0f)), cPoint(-1, 0));
  // Huge coordinates are limited to one million cells either way, and a coordinate that is not a
  // number counts as 0. Converting such floats straight to int would be undefined.
  EXPECT_EQ(game_.screenToCell(Engine::cVector2(1e30f, -1e30f)), cPoint(1000000, -1000000));
  EXPECT_EQ(game_.screenToCell(Engine::cVector2(NAN, 40.0f)), cPoint(0, 2));

  // The field offset is added after the cell's centre is found: (50, 30) plus (100, 50) is (150,
  // 80). The way back takes it off again.
  game_.setFieldOffset(Engine::cVector2(100.0f, 50.0f));
  EXPECT_EQ(game_.cellToScreen(cPoint(2, 1)), Engine::cVector2(150.0f, 80.0f));
  EXPECT_EQ(game_.screenToCell(Engine::cVector2(150.0f, 80.0f)), cPoint(2, 1));

  // The key is x * 1000 + y, so cell (2, 1) is found under 2001. The second value is an offset in
  // points from the centre: (150, 80) becomes (153, 78). A cell without an entry gives its plain
  // centre.
  game_.getFreeCellsMap()[2 * 1000 + 1] = {cPoint(2, 1), cPoint(3, -2)};
  EXPECT_EQ(game_.getCellPoint(cPoint(2, 1)), Engine::cVector2(153.0f, 78.0f));
  EXPECT_EQ(game_.getCellPoint(cPoint(3, 1)), Engine::cVector2(170.0f, 80.0f));

  const UnitPtr unit = level_.add(L"Mill", 1, cPoint(2, 1));
  unit->setCellOffset(Engine::cVector2(1.0f, 2.0f));
  unit->setHeight(7.0f);
  // The offset moves the unit from (150, 80) to (151, 82). Height changes only the view position,
  // lifting it by 7 to y = 75.
  EXPECT_EQ(game_.getUnitPosition(unit), Engine::cVector2(151.0f, 82.0f));
  EXPECT_EQ(game_.getUnitViewPosition(unit), Engine::cVector2(151.0f, 75.0f));
}

TEST_F(GameTest, PathLengthLeavesOutTheLastStep) {
  auto path = [](std::vector<cPoint> cells) { return boost::make_shared<std::vector<cPoint>>(cells); };
  // Both steps are 5 long, and only the first is counted. A path of two cells therefore has length
  // 0, the same as an empty or null path, so the length alone cannot tell whether there is a way.
  EXPECT_FLOAT_EQ(getPathLength(path({{0, 0}, {3, 4}, {6, 8}})), 5.0f);
  EXPECT_FLOAT_EQ(getPathLength(path({{0, 0}, {3, 4}})), 0.0f);
  EXPECT_FLOAT_EQ(getPathLength(path({{0, 0}})), 0.0f);
  EXPECT_FLOAT_EQ(getPathLength(path({})), 0.0f);
  EXPECT_FLOAT_EQ(getPathLength(PathPtr()), 0.0f);
}

namespace {

// Builds an arrival record with only its point set. The point is an offset in screen points from
// the target's position, not a cell.
cRoute arrivalAt(float x, float y) {
  cRoute route;
  route.point = Engine::cVector2(x, y);
  return route;
}

} // namespace

TEST_F(GameTest, BuildRouteTakesTheShortestArrival) {
  open(0, 0, 20, 10);
  const UnitPtr target = level_.add(L"Mill", 1, cPoint(10, 5));
  {
    const auto route = game_.buildRoute(target, cPoint(2, 5), nullptr);
    ASSERT_TRUE(std::get<0>(route)) << "no records: its own position";
    EXPECT_EQ(std::get<0>(route)->back(), cPoint(10, 5));
    EXPECT_EQ(std::get<1>(route), Engine::cVector2(0.0f, 0.0f));
  }
  // The target's centre is (210, 110). The first record leads to (310, 113) in cell (15, 5), the
  // second to (150, 110) in cell (7, 5). From (2, 5) the second is nearer, although it is listed
  // later.
  target->getCameOffsetPoints() = {arrivalAt(100.0f, 3.0f), arrivalAt(-60.0f, 0.0f)};
  {
    const auto route = game_.buildRoute(target, cPoint(2, 5), nullptr);
    ASSERT_TRUE(std::get<0>(route));
    EXPECT_EQ(std::get<0>(route)->back(), cPoint(7, 5));
    EXPECT_EQ(std::get<2>(route).point, Engine::cVector2(-60.0f, 0.0f));
  }
  // The two points fall into cells (10, 3) and (10, 7), both two cells from the start.
  target->getCameOffsetPoints() = {arrivalAt(0.0f, -40.0f), arrivalAt(0.0f, 40.0f)};
  {
    const auto route = game_.buildRoute(target, cPoint(10, 5), nullptr);
    EXPECT_EQ(std::get<2>(route).point, Engine::cVector2(0.0f, -40.0f)) << "equal lengths: the first";
  }
  // The offset of -160 leads to x = 50, which is column 2 and so the start cell itself. An empty
  // path means already there and is a success, unlike the null path that stands for no way.
  target->getCameOffsetPoints() = {arrivalAt(60.0f, 0.0f), arrivalAt(-160.0f, 0.0f)};
  {
    const auto route = game_.buildRoute(target, cPoint(2, 5), nullptr);
    ASSERT_TRUE(std::get<0>(route));
    EXPECT_TRUE(std::get<0>(route)->empty()) << "the start cell: at once, although the first record had a way";
    EXPECT_EQ(std::get<2>(route).point, Engine::cVector2(-160.0f, 0.0f));
  }
}

TEST_F(GameTest, BuildRouteNearAndOutOfReach) {
  open(0, 0, 8, 10);
  const UnitPtr target = level_.add(L"Mill", 1, cPoint(9, 5));  // one column past the open ground
  target->getCameOffsetPoints() = {arrivalAt(4.0f, 0.0f)};
  {
    const auto route = game_.buildRoute(target, cPoint(2, 5), nullptr);
    ASSERT_TRUE(std::get<0>(route)) << "next to the goal";
    EXPECT_EQ(std::get<0>(route)->back(), cPoint(8, 5));
    // The wanted point is x = 190 + 4 = 194, but the path ends in cell (8, 5) with its centre at
    // 170. The second value returns the 24 points still to go.
    EXPECT_EQ(std::get<1>(route), Engine::cVector2(24.0f, 0.0f));
  }
  const UnitPtr far = level_.add(L"Mill", 1, cPoint(30, 5));
  // Starts with a cell that cannot be the answer, so the check below proves that buildRoute wrote
  // to it. On failure it receives the reachable cell closest to the goal.
  cPoint nearest(-7, -7);
  const auto route = game_.buildRoute(far, cPoint(2, 5), &nearest);
  EXPECT_FALSE(std::get<0>(route));
  EXPECT_EQ(std::get<1>(route), Engine::cVector2(0.0f, 0.0f));
  EXPECT_EQ(nearest, cPoint(8, 5));
}

TEST_F(GameTest, FindPathStartsFromTheViewWhileGoingHome) {
  open(0, 0, 20, 10);
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(1, 1));
  const UnitPtr target = level_.add(L"Mill", 1, cPoint(5, 1));
  target->getCameOffsetPoints() = {arrivalAt(0.0f, 20.0f)};
  // Each call searches again and returns the first cell of the path, which shows where the search
  // took the hero to be. It expects a path to exist.
  auto first = [&] { return std::get<0>(game_.findPath(hero, target))->front(); };
  EXPECT_EQ(first(), cPoint(1, 1));
  // findPath also stores the arrival record it chose in the target.
  EXPECT_EQ(target->getCurrentRoute().point, Engine::cVector2(0.0f, 20.0f));
  hero->getView()->setPosition(game_.cellToScreen(cPoint(3, 4)));
  EXPECT_EQ(first(), cPoint(1, 1)) << "without a homeward item the view is not asked";
  // With a homeward item set, the start comes from the view at (3, 4) and no longer from the
  // unit's own cell (1, 1).
  hero->setHomewardItem(boost::make_shared<BaseActionsItem>());
  EXPECT_EQ(first(), cPoint(3, 4));
}

TEST_F(GameTest, FindUnitWithPathSkipsLevelZeroAndBusyUnits) {
  open(0, 0, 20, 10);
  const UnitPtr empty = level_.add(L"Mill", 0, cPoint(4, 2));
  const UnitPtr busy = level_.add(L"Mill", 1, cPoint(6, 2));
  busy->setState(USTATE_PRODUCE);
  // Row 15 lies outside the opened ground, so this mill has a fitting level and state but no way
  // to it.
  const UnitPtr walledIn = level_.add(L"Mill", 1, cPoint(15, 15));
  const UnitPtr ready = level_.add(L"Mill", 2, cPoint(8, 2));
  // With true, units at work are passed over. With false the producing mill is accepted, but the
  // level 0 mill, although nearer, is still skipped.
  EXPECT_EQ(std::get<0>(game_.findUnitWithPath(level_.typeId(L"Mill"), cPoint(1, 1), true)), ready);
  EXPECT_EQ(std::get<0>(game_.findUnitWithPath(level_.typeId(L"Mill"), cPoint(1, 1), false)), busy);
  ready->setLevel(0, USTATE_IDLE);
  const auto none = game_.findUnitWithPath(level_.typeId(L"Mill"), cPoint(1, 1), true);
  EXPECT_FALSE(std::get<0>(none));
  EXPECT_FALSE(std::get<1>(none));
  (void)empty;
  (void)walledIn;
}

TEST_F(GameTest, FindHeroPathStartsAtTheBase) {
  open(0, 0, 20, 10);
  const UnitPtr target = level_.add(L"Mill", 1, cPoint(9, 3));
  const auto noBase = game_.findHeroPath(target, nullptr);
  EXPECT_FALSE(std::get<0>(noBase));
  EXPECT_FALSE(std::get<1>(noBase));
  const UnitPtr base = level_.add(L"Base", 0, cPoint(2, 3));
  const UnitPtr shovel = level_.add(L"Shovel", 0, cPoint(1, 1));
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(1, 1));
  // The shovel is attached first, so the search has to look past an attached unit that is not a
  // hero.
  base->attachUnit(shovel);
  base->attachUnit(hero);
  const auto route = game_.findHeroPath(target, nullptr);
  EXPECT_EQ(std::get<0>(route), hero);
  ASSERT_TRUE(std::get<1>(route));
  // The path begins at the base's cell (2, 3), not at the hero's own cell (1, 1).
  EXPECT_EQ(std::get<1>(route)->front(), cPoint(2, 3));
}

TEST_F(GameTest, FindPathFromBaseNamesTheBlockingCell) {
  // This point is the answer when no route can be judged. It differs from (0, 0), which means
  // there is a way and no building blocks it.
  const Engine::cVector2 none(-1000.0f, -1000.0f);
  const UnitPtr target = level_.add(L"Mill", 1, cPoint(10, 3));
  EXPECT_EQ(game_.findPathFromBase(target), none) << "no base";
  level_.add(L"Base", 0, cPoint(2, 3));
  EXPECT_EQ(game_.findPathFromBase(target), none) << "no way even with every building open";
  // Only the layout grid is opened and the path grid stays blocked. The search must use the layout
  // grid, where buildings do not count, and look up the owners of the cells afterwards.
  game_.getLayoutGrid().setRectFlags(cPoint(2, 3), cPoint(10, 3), 0);
  EXPECT_EQ(game_.findPathFromBase(target), Engine::cVector2(0.0f, 0.0f)) << "nothing owned on the way";
  const UnitPtr fenceAtOne = game_.addUnit(level_.typeId(L"Mill"), 1, -1, USTATE_IDLE, 0.0f,
                                           game_.cellToScreen({5, 8}), test::LevelRig::cells({cPoint(7, 3)}), L"");
  EXPECT_EQ(game_.findPathFromBase(target), Engine::cVector2(0.0f, 0.0f)) << "level 1 owners do not count";
  // The cells are listed far one first. The way runs from column 2 to column 10, so it meets (4,
  // 3) before (6, 3), and the answer follows the walking order, not the list.
  const UnitPtr fence = game_.addUnit(level_.typeId(L"Mill"), 0, -1, USTATE_IDLE, 0.0f, game_.cellToScreen({5, 9}),
                                      test::LevelRig::cells({cPoint(6, 3), cPoint(4, 3)}), L"");
  EXPECT_EQ(game_.findPathFromBase(target), game_.cellToScreen(cPoint(4, 3)));
  // A base that owns the cells the way starts on, at a level that keeps them, is
  // not what stands in the way.
  game_.getBase()->setFreeCells(test::LevelRig::cells({cPoint(2, 3), cPoint(3, 3)}));
  EXPECT_EQ(game_.findPathFromBase(target), game_.cellToScreen(cPoint(4, 3))) << "the base's own cells";
  // The offset of -160 takes the target's x = 210 to 50, which is cell (2, 3), the base's own
  // cell.
  target->getCameOffsetPoints() = {arrivalAt(-160.0f, 0.0f)};
  EXPECT_EQ(game_.findPathFromBase(target), none) << "the first arrival cell is the base's";
  (void)fenceAtOne;
  (void)fence;
}
