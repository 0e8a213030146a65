// GameController: waiting goals handed to the nearest free hero, the running
// items stepped over a copy, unit signals, and the controller's save block.
#include "game/behaviour/GameController.h"

#include <functional>
#include <set>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/Goal.h"
#include "engine/core/String.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"
#include "support/game/LevelEvents.h"
#include "support/game/ControllerLevel.h"
#include "support/game/GameControllerAccess.h"

namespace {

using GoalPtr = boost::shared_ptr<Goal>;

// Raises the limit of the goals list to 100, because several tests add orders row after row
// without clearing the list.
class GameControllerRunTest : public ::testing::Test {
protected:
  GameControllerRunTest() { level_.rig.config.GoalsListLimit = 100; }

  // Places a new unit at level 0 and orders work on it free of charge. The goal is read from the
  // back of the list, where it was just appended. It may already have a worker on return, since
  // enqueueing hands out goals at once.
  GoalPtr order(const wchar_t* type, const cPoint& cell) {
    level_.controller.enqueueGoal(level_.add(type, 0, cell), cGameResources(), false);
    return level_.controller.getGoals().back();
  }

  test::ControllerLevel level_;
};

// An item whose update runs a step of the test.
class StepItem : public ActionItem {
public:
  // The step may be empty; the item then only counts its updates.
  explicit StepItem(std::function<void()> step = nullptr) : ActionItem(13), step_(std::move(step)) {}
  bool update() override {
    // Counted before the step runs, so the update is recorded whatever the step does to this or
    // other items.
    ++updates;
    if (step_) step_();
    // Returning false keeps the item running, so it gets another update in the next frame.
    return false;
  }
  int updates = 0;

private:
  std::function<void()> step_;
};

} // namespace

// The heroes must exist before the order is made, because the order is handed out while it is
// being enqueued.
TEST_F(GameControllerRunTest, NearestFreeHeroTakesTheGoal) {
  // The fence stands at (8, 5). In the first row the heroes are 8 and 4 cells away along the same
  // line, so the second one wins. In the second row they stand two rows above and two rows below
  // at the same column, and the tie goes to the one added first.
  const struct {
    const char* name;
    cPoint first, second;
    int winner;
  } cases[] = {
      {"shorter way wins", cPoint(16, 5), cPoint(12, 5), 1},
      {"equal ways: the earlier hero", cPoint(10, 3), cPoint(10, 7), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The elements of a braced list are evaluated from left to right, so index 0 is the hero added
    // first; the tie row depends on it.
    const UnitPtr heroes[] = {level_.heroWithTool(c.first, L"Saw"), level_.heroWithTool(c.second, L"Saw")};
    const GoalPtr goal = order(L"Fence", cPoint(8, 5));
    EXPECT_EQ(goal->getState(), Goal::Assigned);
    EXPECT_EQ(goal->getWorker(), heroes[c.winner]);
    EXPECT_EQ(heroes[c.winner]->getGoal(), goal);
    EXPECT_FALSE(heroes[1 - c.winner]->getGoal());
    // Removes the row's heroes, otherwise they would compete for the next row's fence.
    for (const UnitPtr& hero : heroes) hero->disappear();
  }
}

TEST_F(GameControllerRunTest, CandidatesByWhatTheyCarry) {
  // The fence needs a saw; the road no tool at all.
  const UnitPtr carrier = level_.heroWithTool(cPoint(6, 5), L"Saw");
  const UnitPtr loaded = level_.add(L"hero", 0, cPoint(5, 5));
  // A pile in hand is a load, not a tool, and rules the hero out even when he is near the target.
  loaded->attachUnit(level_.add(L"Pile", 0, cPoint(5, 5)));
  const GoalPtr road = order(L"Road", cPoint(7, 5));
  // Both heroes on the field stand close to the road, so the waiting state comes from what they
  // carry and not from the distance.
  EXPECT_EQ(road->getState(), Goal::Waiting) << "a goal needing no tool never goes to a carrier";
  const UnitPtr parked = level_.parkedHero();
  // The road is taken up as soon as the parked hero appears; the test makes no further call for
  // it.
  EXPECT_EQ(road->getWorker(), parked);
  const GoalPtr fence = order(L"Fence", cPoint(6, 6));
  EXPECT_EQ(fence->getWorker(), carrier);
  EXPECT_FALSE(loaded->getGoal()) << "a hero carrying a resource is no candidate";
}

// A hero on his way home counts as free. Taking a goal ends the homeward walk first, then moves
// his cell and offset to the place where his view is drawn, so that the new walk does not begin
// with a jump.
TEST_F(GameControllerRunTest, HeroWalkingHomeIsSentOnFromWhereItIsDrawn) {
  const UnitPtr hero = level_.heroWithTool(cPoint(14, 5), L"Saw");
  const ActionItemPtr homeward = fake_controller::makeWalk(hero);
  homeward->start();
  // Needs the walk to be started and stored on the hero, which is how the controller knows that he
  // is walking home.
  hero->setHomewardItem(homeward);
  int moved = 0;
  auto watch = hero->connectMoved([&](UnitPtr) { ++moved; });
  // The view is put 3 and 2 units off cell (11, 6), while the hero's own cell is still (14, 5).
  // The checks below expect exactly this split into cell and offset.
  const Engine::cVector2 drawn = level_.game.cellToScreen(cPoint(11, 6)) + Engine::cVector2(3.0f, 2.0f);
  hero->getView()->setPosition(drawn);
  const GoalPtr goal = order(L"Fence", cPoint(8, 5));
  EXPECT_EQ(goal->getWorker(), hero);
  EXPECT_FALSE(homeward->isRunning()) << "cancelled";
  EXPECT_FALSE(hero->getHomewardItem());
  EXPECT_EQ(hero->getCell(), cPoint(11, 6));
  EXPECT_EQ(hero->getCellOffset(), Engine::cVector2(3.0f, 2.0f));
  // Cell and offset change in one move; two separate moves would signal twice.
  EXPECT_EQ(moved, 1);
}

TEST_F(GameControllerRunTest, HeroWithoutAWayIsPassedOver) {
  // The wall at 10 separates the hero at 12 from the fence at 8.
  level_.wall(10);
  const UnitPtr walled = level_.heroWithTool(cPoint(12, 5), L"Saw");
  const GoalPtr goal = order(L"Fence", cPoint(8, 5));
  EXPECT_EQ(goal->getState(), Goal::Waiting);
  const UnitPtr free = level_.heroWithTool(cPoint(3, 9), L"Saw");
  // The goal stayed in the list after the failed attempt, so a later pass can still give it to a
  // hero who has a way.
  level_.controller.assignNextGoal();
  EXPECT_EQ(goal->getWorker(), free);
  EXPECT_FALSE(walled->getGoal());
}

TEST_F(GameControllerRunTest, WaitingGoalsGetTheirTurnWhenHeroesComeFree) {
  level_.parkedHero();
  level_.parkedHero();
  // The braced list makes the orders one after another, so the first two take the two parked
  // heroes and the third finds none left.
  const GoalPtr goals[] = {order(L"Road", cPoint(7, 5)), order(L"Road", cPoint(8, 5)), order(L"Road", cPoint(9, 5))};
  EXPECT_EQ(goals[0]->getState(), Goal::Assigned);
  EXPECT_EQ(goals[1]->getState(), Goal::Assigned);
  EXPECT_NE(goals[0]->getWorker(), goals[1]->getWorker());
  EXPECT_EQ(goals[2]->getState(), Goal::Waiting);

  // The base rising a level brings a hero more, parked, who takes the third.
  const int heroKind = level_.rig.config.getKindNames().getId(L"hero");
  // Raising the base is enough: the new hero is added, parked and given the waiting goal in the
  // course of this call.
  level_.base->setLevel(1, USTATE_IDLE);
  EXPECT_EQ(level_.game.getUnitsByKind().count(heroKind), 3u);
  const UnitPtr fresh = goals[2]->getWorker();
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(level_.game.isParked(fresh));
  EXPECT_EQ(fresh->getLevel(), 0);
  EXPECT_EQ(fresh->getState(), USTATE_IDLE);
  EXPECT_TRUE(goals[2]->getItem());
}

// Checks which recipe the dispatch picks. Fire and damage go before the ordered work: the damaged
// mill gets its repair steps although the goal asks for an upgrade.
TEST_F(GameControllerRunTest, DispatchBuildsTheRecipeForTheTarget) {
  const struct {
    const wchar_t* type;
    int level;
    bool upgrade;
    std::function<void(const UnitPtr&)> prepare;
    // An empty list also sets the expected return value: assignGoal() must then answer false and
    // leave the goal without an item.
    std::vector<int32_t> kinds;  // empty: no recipe fits
  } cases[] = {
      {L"Fence", 0, false, [](const UnitPtr& u) { u->setBurning(true); }, {17, 2, 4, 20, 3}},
      {L"Mill", 1, true, [](const UnitPtr& u) { u->setDamaged(true); }, {17, 2, 4, 21, 3}},
      {L"Mill", 1, true, nullptr, {17, 2, 4, 12, 3}},
      {L"Mill", 0, false, nullptr, {17, 2, 4, 12, 3}},
      {L"Plant", 1, false, nullptr, {17, 2, 8, 4, 11, 3}},
      {L"Fence", 0, false, nullptr, {2, 4, 1}},
      {L"Road", 0, false, nullptr, {17, 2, 4, 12}},
      {L"Pile", 0, false, nullptr, {17, 2, 4, 7}},
      {L"Goat", 0, false, nullptr, {17, 2, 4, 9}},
      {L"Base", 0, false, nullptr, {17, 2, 4, 19}},
      {L"Tree", 0, false, nullptr, {}},
      {L"Barn", 1, false, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.type));
    // The hero stands on the field in each row, yet only the recipe for the intact fence leaves
    // out step 17.
    const UnitPtr hero = level_.add(L"hero", 0, cPoint(4, 4));
    const UnitPtr target = level_.add(c.type, c.level, cPoint(8, 8));
    if (c.prepare) c.prepare(target);
    const auto goal = boost::make_shared<Goal>(target, cGameResources());
    // The flag alone separates an upgrade order from an ordinary one on the same unit type.
    goal->setUpgrade(c.upgrade);
    EXPECT_EQ(level_.controller.assignGoal(hero, goal), !c.kinds.empty());
    std::vector<int32_t> kinds;
    // A goal that was refused has no item. The cast of its null pointer gives null again, so the
    // list of kinds stays empty.
    if (const auto* composite = dynamic_cast<BaseActionsItem*>(goal->getItem().get())) {
      for (const ActionItemPtr& item : composite->getQueue()) kinds.push_back(item->getKindId());
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

// A pass goes over a copy of the running items, because a step may end or start others. An item
// ended earlier in the pass must not be updated any more, and one started during the pass waits
// for the next frame.
TEST_F(GameControllerRunTest, UpdateStepsTheRunningItemsOverACopy) {
  GameController& controller = level_.controller;
  auto later = boost::make_shared<StepItem>();
  auto started = boost::make_shared<StepItem>();
  // Ends another item while the pass that contains both is under way.
  auto ender = boost::make_shared<StepItem>([&] { later->finish(); });
  auto starter = boost::make_shared<StepItem>([&] {
    // The step runs in each frame, so this guard keeps the second update from starting the item
    // again.
    if (started->isRunning()) return;
    started->connectStarted([&](ActionItemPtr item) { controller.registerGoal(item); });
    started->start();
  });
  // The order of starting gives the ids 1, 2 and 3. The ender must come before the item it ends,
  // otherwise that item would have had its update already.
  for (const auto& item : {ender, later, starter}) {
    item->connectStarted([&](ActionItemPtr i) { controller.registerGoal(i); });
    item->start();
  }
  controller.update();
  EXPECT_EQ(ender->updates, 1);
  EXPECT_EQ(later->updates, 0) << "ended before its turn";
  EXPECT_EQ(starter->updates, 1);
  EXPECT_EQ(started->updates, 0) << "started during the pass: next frame";
  // Ids 1, 3 and 4 remain. The freed id 2 is not handed out again, so the item started during the
  // pass gets 4.
  EXPECT_EQ(controller.getRunningItems().size(), 3u);
  EXPECT_EQ(controller.getRunningItems().rbegin()->first, 4);
  controller.update();
  EXPECT_EQ(started->updates, 1);

  controller.stopAllGoals();
  // Stopping leaves the items registered; only an end such as the cancel below takes one out of
  // the map.
  EXPECT_EQ(controller.getRunningItems().size(), 3u) << "stopped items stay";
  ender->cancel();
  EXPECT_EQ(controller.getRunningItems().count(1), 0u);
}

TEST_F(GameControllerRunTest, CataclysmTriggerIndexMustNameARecord) {
  // With a single record only index 0 is valid, so the loop tries one value below the range and
  // one past its end.
  level_.game.getCataclysms().resize(1);
  for (int index : {-1, 0, 1}) {
    SCOPED_TRACE(index);
    // Cataclysms started in earlier turns may still be listed, so each turn compares with the
    // count it began with.
    const size_t before = test::cataclysmIndexes(level_.controller).size();
    const UnitPtr fence = level_.add(L"Fence", 0, cPoint(9, 9));
    fence->setTriggerCataclysm(index);
    fence->disappear();
    const UnitPtr road = level_.add(L"Road", 0, cPoint(9, 9));
    road->setTriggerCataclysm(index);
    // A road triggers by rising a level, a fence by disappearing. With index 0 that makes two new
    // entries; the road's own end must not add a third.
    road->setLevel(1, USTATE_IDLE);
    road->disappear();  // only a barrier's end starts one
    EXPECT_EQ(test::cataclysmIndexes(level_.controller).size() - before, index == 0 ? 2u : 0u);
  }
}

// Saves one goal in each of three states together with two running items, then loads the block
// into a second controller over the same units. Links that exist only in memory, such as goal to
// walk and hero to goal, have to be rebuilt.
TEST_F(GameControllerRunTest, SaveAndLoadKeepItemsGoalsAndTheirLinks) {
  GameController& controller = level_.controller;
  const UnitPtr hero = level_.parkedHero();
  // He carries a saw, and a road needs no tool, so he is passed over and the second road order
  // really stays waiting.
  const UnitPtr worker = level_.heroWithTool(cPoint(12, 5), L"Saw");
  const GoalPtr given = order(L"Road", cPoint(7, 5));  // the walk: item 1
  const GoalPtr waiting = order(L"Road", cPoint(8, 5));
  // This goal is at work but has no composite to save, which is the mismatch that load() has to
  // clear up.
  const auto working = boost::make_shared<Goal>(level_.add(L"Fence", 0, cPoint(9, 5)), cGameResources());
  working->setState(Goal::Working);
  working->setWorker(worker);
  worker->setGoal(working);
  GameControllerAccess::goals(controller).push_back(working);
  controller.startAutoProgress();  // item 2: the level-wide production timer
  ASSERT_EQ(controller.getRunningItems().size(), 2u);

  std::map<UnitPtr, int> unitIds;
  std::vector<UnitPtr> units;
  for (const auto& entry : level_.game.getUnitsByType()) {
    // The id is the unit's place in the list, taken before the unit is appended; load() looks
    // units up by that place.
    unitIds.emplace(entry.second, static_cast<int>(units.size()));
    units.push_back(entry.second);
  }
  cSaveStream saved;
  controller.save(saved, unitIds);
  const std::vector<uint8_t>& bytes = saved.bytes();
  ASSERT_GE(bytes.size(), 4u);
  // The block opens with the number of running items, here 2, as four bytes with the lowest first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{2, 0, 0, 0}));
  for (const UnitPtr& unit : units) {
    // Hides the ticks first, so that the ones found after loading can only come from load().
    if (unit->getView() != nullptr) unit->getView()->showGoalTick(false);
  }
  // The units are shared with the second controller, so the first has to let go of them before the
  // other restores its own links.
  controller.releaseAll(units);

  GameController loaded;
  saved.seek(0, 0);
  loaded.load(saved, units);
  EXPECT_TRUE(loaded.isStarted());
  // The goal at work whose worker no loaded composite acts on is dropped, and
  // its worker, left with nothing to do, walks home (item 3).
  ASSERT_EQ(loaded.getRunningItems().size(), 3u);
  EXPECT_EQ(loaded.getRunningItems().begin()->first, 1);
  EXPECT_EQ(loaded.getRunningItems().rbegin()->first, 3);
  ASSERT_EQ(loaded.getGoals().size(), 2u);
  // The order of the goals is kept: the given one first, then the waiting one.
  const GoalPtr again[] = {loaded.getGoals().front(), loaded.getGoals().back()};
  EXPECT_EQ(hero->getGoal(), again[0]);
  EXPECT_FALSE(worker->getGoal());
  EXPECT_EQ(worker->getHomewardItem(), loaded.getRunningItems().rbegin()->second);
  // Ticks stand from the click until the hero has walked to the target: the
  // given goal's walk is still ahead.
  EXPECT_TRUE(level_.tickShown(again[0]->getTarget())) << "a goal whose hero walks to it gets its tick back";
  EXPECT_TRUE(level_.tickShown(again[1]->getTarget())) << "a waiting goal gets its tick back";

  // The given goal holds its loaded walk again: withdrawing it ends the walk,
  // and nothing of the walk reaches the hero's goal later.
  const ActionItemPtr walk = loaded.getRunningItems().begin()->second;
  // The goal must hold the same object that runs, not a copy. Otherwise withdrawing the goal could
  // not end the walk.
  EXPECT_EQ(again[0]->getItem(), walk);
  loaded.clearGoalsList();
  EXPECT_FALSE(walk->isRunning());
  EXPECT_EQ(loaded.getRunningItems().count(1), 0u);
  EXPECT_FALSE(hero->getGoal());
  // The frame after the withdrawal is where a leftover walk would reach for a goal that its hero
  // no longer has.
  EXPECT_NO_THROW(loaded.update());
  loaded.releaseAll(units);
  (void)given;
  (void)waiting;
}

// Feeds load() blocks that contradict themselves and expects them to be refused as a whole, before
// any goal reaches the list or the hero.
TEST_F(GameControllerRunTest, LoadRefusesGoalsTheGameNeverWrites) {
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(5, 5));
  const UnitPtr road = level_.add(L"Road", 0, cPoint(7, 5));
  const std::vector<UnitPtr> units = {hero, road};
  const std::map<UnitPtr, int> unitIds = {{hero, 0}, {road, 1}};
  // Only fills in the goal's record and does not set it on the worker, so the hero is still
  // without a goal before each load.
  auto given = [&](const UnitPtr& worker) {
    Goal goal(road, cGameResources());
    goal.setWorker(worker);
    goal.setState(Goal::Assigned);
    return goal;
  };
  // Writes the item count as given, without any items behind it. With 1000 and no goals the block
  // is just the two counts, eight bytes, so the promised items cannot be there.
  auto block = [&](std::vector<Goal> goals, int32_t itemCount) {
    cSaveStream stream;
    cSaveStream::writeInt(stream, itemCount);
    cSaveStream::writeInt(stream, static_cast<int32_t>(goals.size()));
    for (Goal& goal : goals) goal.save(stream, unitIds);
    return stream.bytes();
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"one hero working two goals", block({given(hero), given(hero)}, 0)},
      {"a worker that is no hero", block({given(road)}, 0)},
      {"more items than bytes", block({}, 1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new controller, so nothing from a refused load is carried into the next
    // one.
    GameController loaded;
    cSaveStream stream(c.bytes);
    EXPECT_THROW(loaded.load(stream, units), cSaveFormatError);
    EXPECT_TRUE(loaded.getGoals().empty()) << "refused before any goal is restored";
    EXPECT_FALSE(hero->getGoal());
  }
}

// A step that ends its worker's goal (a collection, a work, a supply) needs
// that goal when it finishes, and the goal must hold the step's composite. A
// save whose goal block disagrees (the goal's record lost, or naming a unit
// that had left) would end the game a few frames after the resume.
TEST_F(GameControllerRunTest, LoadRefusesStepsEndingAGoalTheSaveDoesNotHold) {
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(5, 5));
  const UnitPtr road = level_.add(L"Road", 0, cPoint(7, 5));
  const std::vector<UnitPtr> units = {hero, road};
  const std::map<UnitPtr, int> unitIds = {{hero, 0}, {road, 1}};
  // Saving with this map turns the goal's target into -1, while the composite written before it
  // still names the road.
  const std::map<UnitPtr, int> roadGone = {{hero, 0}};  // the road is written as -1
  // Functions instead of ready items, because each turn and each trip needs a step of its own.
  const std::pair<const char*, std::function<ActionItemPtr()>> steps[] = {
      {"collect", [&] { return GameController::makeCollectItem(hero, road, UnitPtr()); }},
      {"upgrade", [&] { return GameController::makeUpgradeItem(hero, road, UnitPtr()); }},
      {"supply", [&] { return GameController::makeSupplyPlantItem(hero, road); }},
  };
  // How the goal block relates to the steps: fitting, without its target, absent, or shared by two
  // composites.
  enum class Record { Intact, TargetGone, Missing, SecondTrip };
  const std::pair<const char*, Record> records[] = {{"goal intact", Record::Intact},
                                                    {"goal's target gone", Record::TargetGone},
                                                    {"goal missing", Record::Missing},
                                                    {"a second trip ends the same goal", Record::SecondTrip}};
  // Three steps against four records make twelve turns, of which only those with the goal intact
  // may load.
  for (const auto& step : steps) {
    for (const auto& record : records) {
      SCOPED_TRACE(std::string(step.first) + ", " + record.first);
      cSaveStream stream;
      // The second trip is a further composite whose step would end the same hero's goal; a goal
      // can hold only one of them.
      const int32_t trips = record.second == Record::SecondTrip ? 2 : 1;
      cSaveStream::writeInt(stream, trips);
      for (int32_t i = 0; i < trips; ++i) {
        auto trip = boost::make_shared<BaseActionsItem>();
        trip->addItem(step.second());
        trip->save(stream, unitIds);
      }
      Goal goal(road, cGameResources());
      goal.setWorker(hero);
      goal.setState(Goal::Working);
      // The count must agree with what follows, so a missing goal is written as 0 with no record
      // after it.
      cSaveStream::writeInt(stream, record.second == Record::Missing ? 0 : 1);
      if (record.second != Record::Missing) goal.save(stream, record.second == Record::TargetGone ? roadGone : unitIds);
      stream.seek(0, 0);
      GameController loaded;
      if (record.second == Record::Intact) {
        EXPECT_NO_THROW(loaded.load(stream, units));
        ASSERT_TRUE(hero->getGoal());
        // Loading ties the goal to the composite whose step will end it.
        EXPECT_EQ(hero->getGoal()->getItem(), loaded.getRunningItems().begin()->second);
      } else {
        EXPECT_THROW(loaded.load(stream, units), cSaveFormatError);
      }
      // Called after refused loads as well, since the same units serve the next turn.
      loaded.releaseAll(units);
      // The hero is shared by the twelve turns; a goal left on him would spoil the next one.
      if (hero->getGoal()) hero->resetGoal();
    }
  }
}
