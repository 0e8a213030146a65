// The controller's recipes: from each kind of target to the composite's steps
// in order with their parameters; an upgrade recipe whose path search found no
// way; the mill order with nothing to collect keeping its goal waiting; a pile
// ordered twice, through its mill and by itself.
#include "game/behaviour/GameController.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/FireActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/ReserveTargetActionItem.h"
#include "game/behaviour/WorkActionItem.h"
#include "game/scene/UnitView.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/ThrownText.h"
#include "support/game/ControllerLevel.h"
#include "support/game/GameControllerAccess.h"

namespace {

// Where the row's hero starts: parked, on the field with empty hands, or on the field with a hose.
enum class Hero { Parked, OnField, WithHose };
// Which end offset the move step must carry: a zero vector, or the offset that the path search
// returned.
enum class End { Zero, Search };

// One row of the recipe table: the target and its preparation, the hero's start, and what the
// composite built for them must contain.
struct Recipe {
  const char* name;
  const wchar_t* type;
  int level;
  bool upgrade;
  std::function<void(test::ControllerLevel&, const UnitPtr&)> prepare;
  Hero hero;
  // The kind ids of the queued steps in their exact order; a missing, extra or swapped step fails
  // the row.
  std::vector<int32_t> kinds;
  // Compared only with the code of the step that reserves the target.
  int32_t code;
  eUnitState moving;
  End end;
  int32_t attachState;
  const wchar_t* tool;  // the work item's tool type; null: none
  // The hero's level after the assignment. It is 0 in the rows except the one for Steel, where the
  // recipe raises it to 1.
  int heroLevel;
};

} // namespace

TEST(GameControllerRecipes, EachTargetGetsItsStepsWithTheirParameters) {
  // Shared by the two burning rows, which differ only in whether the hero already holds the hose.
  const auto burning = [](test::ControllerLevel&, const UnitPtr& u) { u->setBurning(true); };
  // Neighbouring rows change one thing at a time. The fence with a parked hero begins with step
  // 17, while the same fence with a hero on the field begins with step 2. The level 1 mill gives
  // three different recipes: upgrade when the order says so, collection when a pile is attached,
  // and repair when it is damaged.
  const Recipe cases[] = {
      {"go and upgrade", L"Mill", 1, true, nullptr, Hero::Parked, {17, 2, 4, 12, 3}, 1, USTATE_CARRY, End::Zero, 3,
       L"Wrench", 0},
      {"plant without outputs: go and upgrade", L"Plant", 0, false, nullptr, Hero::Parked, {17, 2, 4, 12, 3}, 1,
       USTATE_CARRY, End::Zero, 3, nullptr, 0},
      {"plant with outputs: load before the walk", L"Plant", 1, false, nullptr, Hero::Parked, {17, 2, 8, 4, 11, 3}, 2,
       USTATE_CARRY, End::Search, 3, nullptr, 0},
      {"barrier, parked hero", L"Fence", 0, false, nullptr, Hero::Parked, {17, 2, 4, 1}, 6, USTATE_MOVE, End::Search,
       10, L"Saw", 0},
      {"barrier, hero on the field: no unpark", L"Fence", 0, false, nullptr, Hero::OnField, {2, 4, 1}, 6, USTATE_MOVE,
       End::Search, 10, L"Saw", 0},
      {"road", L"Road", 0, false, nullptr, Hero::Parked, {17, 2, 4, 12}, 1, USTATE_MOVE, End::Zero, 10, nullptr, 0},
      {"barrierroad", L"Lane", 0, false, nullptr, Hero::Parked, {17, 2, 4, 12}, 1, USTATE_MOVE, End::Zero, 10, nullptr,
       0},
      {"resource taking something in: carried", L"Pile", 0, false, nullptr, Hero::Parked, {17, 2, 4, 7}, 4,
       USTATE_CARRY, End::Zero, 3, nullptr, 0},
      {"resource named Steel: the hero rises to level 1", L"Steel", 0, false, nullptr, Hero::Parked, {17, 2, 4, 7}, 4,
       USTATE_MOVE, End::Zero, 3, nullptr, 1},
      {"resource whose ResIn holds only 0", L"Scrap", 0, false, nullptr, Hero::Parked, {17, 2, 4, 7}, 4, USTATE_MOVE,
       End::Zero, 3, nullptr, 0},
      {"animal", L"Goat", 0, false, nullptr, Hero::Parked, {17, 2, 4, 9}, 4, USTATE_MOVE, End::Zero, 3, nullptr, 0},
      {"animal taking something in", L"Cow", 0, false, nullptr, Hero::Parked, {17, 2, 4, 9}, 4, USTATE_CARRY, End::Zero,
       3, nullptr, 0},
      {"mill with a product: collect the pile", L"Mill", 1, false,
       [](test::ControllerLevel& level, const UnitPtr& mill) { mill->attachUnit(level.add(L"Pile", 0, cPoint(9, 9))); },
       Hero::Parked, {17, 2, 4, 7}, 4, USTATE_CARRY, End::Zero, 3, nullptr, 0},
      {"base", L"Base", 0, false, nullptr, Hero::Parked, {17, 2, 4, 19}, 6, USTATE_MOVE, End::Search, 3, nullptr, 0},
      {"burning, a new tool", L"Fence", 0, false, burning, Hero::Parked, {17, 2, 4, 20, 3}, 6, USTATE_MOVE, End::Search,
       10, L"Hose", 0},
      {"burning, the tool already carried", L"Fence", 0, false, burning, Hero::WithHose, {17, 2, 4, 20, 3}, 6,
       USTATE_MOVE, End::Search, 10, L"Hose", 0},
      {"damaged", L"Mill", 1, false, [](test::ControllerLevel&, const UnitPtr& u) { u->setDamaged(true); },
       Hero::Parked, {17, 2, 4, 21, 3}, 6, USTATE_MOVE, End::Search, 10, L"Wrench", 0},
      {"quest: go and upgrade", L"Quest", 0, false, nullptr, Hero::Parked, {17, 2, 4, 12, 3}, 1, USTATE_CARRY,
       End::Zero, 3, nullptr, 0},
  };
  for (const Recipe& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh level for each row, so that the count of one running item below cannot include an
    // earlier row's composite.
    test::ControllerLevel level;
    const UnitPtr target = level.add(test.type, test.level, cPoint(8, 8));
    cRoute arrival;
    // The arrival offset is not zero, so that a recipe that hands on the search's offset can be
    // told from one that hands on a zero vector.
    arrival.point = Engine::cVector2(4, 3);
    target->getCameOffsetPoints().assign(1, arrival);
    // Runs after the arrival point is set and before the hero exists, so a pile attached here is
    // already in place when the path is searched.
    if (test.prepare) test.prepare(level, target);
    UnitPtr hero;
    if (test.hero == Hero::Parked) hero = level.parkedHero();
    if (test.hero == Hero::OnField) hero = level.add(L"hero", 0, cPoint(4, 4));
    if (test.hero == Hero::WithHose) hero = level.heroWithTool(cPoint(4, 4), L"Hose");
    // What the hero holds before the order; null unless the row starts him with a hose.
    const UnitPtr carried = hero->getAttach();
    int heroLevelSignals = 0;
    // Counts level signals for the whole assignment. The row for Steel changes the level, yet the
    // count must stay 0.
    const auto watch = hero->connectLevelChanged([&](UnitPtr) { ++heroLevelSignals; });
    // A mill's collect order walks to its product.
    const bool product = test.type == std::wstring(L"Mill") && !target->getAttaches().empty();
    // The expected path is searched before the assignment, from the place where the hero still
    // stands, because the assignment starts the composite.
    const auto route = level.game.findPath(hero, product ? target->getAttaches().front() : target);
    const Engine::cVector2 end = test.end == End::Search ? std::get<1>(route) : Engine::cVector2();
    const auto goal = boost::make_shared<Goal>(target, cGameResources());
    // The same mill at level 1 is upgraded or collected from depending on this flag, so it has to
    // be set before the goal is assigned.
    goal->setUpgrade(test.upgrade);

    // Calls the dispatch directly instead of enqueueing, so the row's own hero gets the goal and
    // no search for the nearest one takes place.
    ASSERT_TRUE(level.controller.assignGoal(hero, goal));
    const auto composite = boost::dynamic_pointer_cast<BaseActionsItem>(goal->getItem());
    ASSERT_TRUE(composite);
    EXPECT_TRUE(composite->isRunning()) << "started";
    EXPECT_EQ(level.controller.getRunningItems().size(), 1u) << "registered";
    std::vector<int32_t> kinds;
    for (const ActionItemPtr& item : composite->getQueue()) {
      kinds.push_back(item->getKindId());
      // The cast gives null for steps of other types, so the parameters are checked only on steps
      // that have them. That a step is there at all is ensured by the comparison of the kinds.
      if (const auto* reserve = dynamic_cast<ReserveTargetActionItem*>(item.get())) {
        EXPECT_EQ(reserve->getCode(), test.code);
      }
      if (const auto* move = dynamic_cast<MoveActionItem*>(item.get())) {
        EXPECT_EQ(move->getUnit(), hero);
        // Compares pointers: the step and the goal must share one path object, not hold equal
        // copies.
        EXPECT_EQ(move->getPath(), goal->getPath()) << "the path the goal keeps";
        EXPECT_EQ(move->getMovingState(), test.moving);
        EXPECT_EQ(move->getEndOffset(), end);
        EXPECT_EQ(move->getAttachState(), test.attachState);
      }
      if (const auto* work = dynamic_cast<WorkActionItem*>(item.get())) {
        EXPECT_EQ(work->getWorker(), hero);
        const UnitPtr tool = work->getAttachment();
        // An empty text stands for no tool on both sides, so a step that brings an unexpected tool
        // fails as well.
        EXPECT_EQ(tool ? tool->getTypeName() : L"", test.tool ? test.tool : L"");
        if (tool) { EXPECT_EQ(tool->getOwner(), hero); }
        // A hero who came with the hose must work with that very unit; a newly made hose of the
        // same type would fail.
        if (carried) { EXPECT_EQ(tool, carried) << "no second tool"; }
      }
    }
    EXPECT_EQ(kinds, test.kinds);
    ASSERT_TRUE(goal->getPath());
    // This compares the contents, since the test's search and the controller's search each return
    // a path of their own.
    EXPECT_EQ(*goal->getPath(), *std::get<0>(route));
    EXPECT_EQ(hero->getLevel(), test.heroLevel);
    EXPECT_EQ(heroLevelSignals, 0) << "silently";
  }
}

// A free hero is at hand, so the only reason for the goal to wait is that the mill has no pile
// attached. The attempt must leave no trace: no item on the goal, no goal on the hero and nothing
// running.
TEST(GameControllerRecipes, MillWithNothingToCollectKeepsItsGoalWaiting) {
  test::ControllerLevel level;
  const UnitPtr mill = level.add(L"Mill", 1, cPoint(8, 8));
  const UnitPtr hero = level.parkedHero();
  const auto goal = boost::make_shared<Goal>(mill, cGameResources());
  // The goal is pushed into the list directly, so the single call to assignNextGoal() below is the
  // only attempt made.
  GameControllerAccess::goals(level.controller).push_back(goal);
  level.controller.assignNextGoal();
  EXPECT_EQ(goal->getState(), Goal::Waiting);
  EXPECT_FALSE(goal->getItem());
  EXPECT_FALSE(hero->getGoal()) << "the hero stays free";
  EXPECT_TRUE(level.controller.getRunningItems().empty());
}

// Calls the assign methods directly through member pointers and tells two results of the path
// search apart. No path at all is a null pointer and throws; an empty path means that the hero
// already stands on the arrival cell and the order goes ahead.
TEST(GameControllerRecipes, GoAndUpgradeOrdersWithoutAWayThrowButAnEmptyPathIsTheHerosOwnCell) {
  using Assign = void (GameController::*)(const UnitPtr&, const GameController::GoalPtr&);
  // The common end of the messages. Each row puts the name of its own assign method in front, so
  // the text shows which recipe failed although the check is shared.
  const std::string noPath = "(): some problem is in tryGoAndUpgrade() because path is 0";
  const struct {
    const char* name;
    const wchar_t* type;
    int level;  // at level 0 the mill and the plant have no outputs
    bool upgrade;
    Assign assign;
    // Whether a wall cuts the hero off. Only the rows without a wall go on to look at the path.
    bool walled;
    cPoint heroCell;
    std::string thrown;
  } cases[] = {
      {"upgrade order, no way", L"Mill", 1, true, &GameController::assignUpgradeGoal, true, cPoint(14, 8),
       "GameController::assignUpgradeGoal" + noPath},
      {"mill without outputs, no way", L"Mill", 0, false, &GameController::assignMillGoal, true, cPoint(14, 8),
       "GameController::assignMillGoal" + noPath},
      {"plant without outputs, no way", L"Plant", 0, false, &GameController::assignPlantGoal, true, cPoint(14, 8),
       "GameController::assignPlantGoal" + noPath},
      {"quest, no way", L"Quest", 0, false, &GameController::assignQuestGoal, true, cPoint(14, 8),
       "GameController::assignQuestGoal" + noPath},
      {"standing on the arrival cell", L"Mill", 1, true, &GameController::assignUpgradeGoal, false, cPoint(8, 8),
       "(no exception)"},
      {"quest, standing on the arrival cell", L"Quest", 0, false, &GameController::assignQuestGoal, false, cPoint(8, 8),
       "(no exception)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::ControllerLevel level;
    // The wall stands at 11, between the target at 8 and the hero at 14.
    if (test.walled) level.wall(11);
    const UnitPtr target = level.add(test.type, test.level, cPoint(8, 8));
    const UnitPtr hero = level.add(L"hero", 0, test.heroCell);
    const auto goal = boost::make_shared<Goal>(target, cGameResources());
    goal->setUpgrade(test.upgrade);
    // The brackets around the member pointer expression are required, because a call binds more
    // tightly than the .* operator.
    EXPECT_EQ(test::thrownText([&] { (level.controller.*test.assign)(hero, goal); }), test.thrown);
    if (!test.walled) {
      ASSERT_TRUE(goal->getPath());
      // The path exists but has no steps, which must not be mistaken for the null path of the
      // walled rows.
      EXPECT_TRUE(goal->getPath()->empty());
    }
  }
}

// Two orders lead to the same pile, one through the mill and one on the pile itself. Both turns
// hold one order back until the other has collected, then let it go on and meet a pile that is
// gone. It must end without crediting the Steel again and without staying in the list.
TEST(GameControllerRecipes, PileOrderedThroughItsMillAndItselfIsCollectedOnce) {
  for (const bool millFirst : {true, false}) {
    SCOPED_TRACE(millFirst ? "the mill's order collects first" : "the pile's order collects first");
    test::ControllerLevel level;
    host::FakeClock clock;
    test::StepTimer timer(clock, 0.1f);
    // Leaves room for both orders in the goals list.
    level.rig.config.GoalsListLimit = 10;
    const int steel = level.rig.config.getResourceNames().getId(L"Steel");
    const UnitPtr mill = level.add(L"Mill", 1, cPoint(8, 8));
    const UnitPtr pile = level.add(L"Pile", 0, cPoint(9, 8));
    pile->getResources().insert(steel, 4);
    pile->setFallingDelay(5);
    // The mill's order finds its pile among the mill's attached units, so this link is what makes
    // the two orders share a target.
    mill->attachUnit(pile);
    // No hero is free: the mill's order waits without reserving its pile, so
    // the pile itself can be ordered too.
    level.controller.onUnitClicked(mill->getView());
    level.controller.onUnitClicked(pile->getView());
    ASSERT_EQ(level.controller.getGoals().size(), 2u);
    // Orders are appended, so the first click is at the front and the second at the back.
    const GameController::GoalPtr millGoal = level.controller.getGoals().front();
    const GameController::GoalPtr pileGoal = level.controller.getGoals().back();
    const int before = level.game.getStock().getAmount(steel);
    // Read after both orders have been charged, so a later rise can only be a cost given back.
    const int money = level.money();
    // Two heroes are needed, one for each order. With a single hero the second order would not
    // have been given yet when the pile goes.
    level.parkedHero();
    level.parkedHero();
    ASSERT_TRUE(millGoal->getItem() && pileGoal->getItem());
    // The later order's walk waits until the other has collected.
    const ActionItemPtr late = (millFirst ? pileGoal : millGoal)->getItem();
    late->pause();
    // Only the controller is stepped, not the whole game. The limit of 2000 frames ends the loop
    // if the pile is never collected, and the assertion after it then fails.
    for (int frame = 0; frame < 2000 && !pile->isDisappeared(); ++frame) level.controller.update();
    ASSERT_TRUE(pile->isDisappeared());
    late->resume();
    for (int frame = 0; frame < 2000 && !level.controller.getGoals().empty(); ++frame) level.controller.update();
    EXPECT_TRUE(level.controller.getGoals().empty()) << "the other order ended too";
    EXPECT_EQ(level.game.getStock().getAmount(steel) - before, 4) << "credited once";
    // Counts piles other than the original that are still in the level. Both orders collecting
    // would leave two.
    size_t copies = 0;
    for (const auto& entry : level.game.getUnitsByType()) {
      copies += entry.second != pile && entry.second->getTypeName() == L"Pile" && !entry.second->isDisappeared();
    }
    EXPECT_EQ(copies, 1u) << "one copy fell";
    // A withdrawn order gives its cost back; one that reached the gone pile paid nothing.
    EXPECT_EQ(level.money(), money + (millFirst ? pileGoal->getCost().getAmount(level.rig.config.getResourceNames().getId(L"Money")) : 0));
  }
}
