// GameController's level-event goals: falling objects, timed and triggered
// cataclysms, the flood barrier's drain and the animals' own upgrades.
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/RemoveObstacleActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "support/game/ControllerLevel.h"
#include "support/game/GameConfigRig.h"
#include "support/game/LevelEvents.h"
#include "support/game/GameControllerAccess.h"

namespace {

// Google Test builds a new fixture object for each test, so goals, running items and stock start
// fresh every time. Loops inside one test share the same level and must clear what they leave
// behind.
class GameControllerEventsTest : public ::testing::Test {
protected:

  // The kinds of each running composite's steps, by registration.
  std::vector<std::vector<int>> runningKinds() const {
    std::vector<std::vector<int>> all;
    for (const auto& entry : level_.controller.getRunningItems()) {
      std::vector<int> kinds;
      // The pointer cast yields null for an item that is no composite; such an item then shows up
      // as a list of one, its own kind. Comparing nested lists therefore checks the order of steps
      // as well as their number.
      if (auto* composite = dynamic_cast<BaseActionsItem*>(entry.second.get())) {
        for (const ActionItemPtr& step : composite->getQueue()) kinds.push_back(step->getKindId());
      } else {
        kinds.push_back(entry.second->getKindId());
      }
      all.push_back(kinds);
    }
    return all;
  }

  test::ControllerLevel level_;
};

TEST_F(GameControllerEventsTest, FallGoalHidesAndReservesTheUnitBeforeItsWaitAndFall) {
  const UnitPtr pile = level_.add(L"Pile", 0, cPoint(8, 8));
  level_.controller.assignFallGoal(pile, 2.0f, 99.0f);
  EXPECT_EQ(pile->getState(), USTATE_HIDDEN);
  // One composite with four steps in exactly this order. The unit is hidden by the assignment
  // itself, before the first update, so it is never seen standing at its landing place beforehand.
  EXPECT_EQ(runningKinds(), (std::vector<std::vector<int>>{{2, 13, 14, 3}}));
  level_.controller.update();
  EXPECT_EQ(pile->getState(), USTATE_HIDDEN) << "hidden while it waits";
  // One update is enough to set the reservation, code 7, while the unit is still hidden. The
  // falling unit is also listed from then on.
  EXPECT_TRUE(pile->isReserved());
  EXPECT_EQ(pile->getReservation(), 7);
  EXPECT_EQ(test::fallingUnits(level_.controller), std::vector<UnitPtr>{pile});
}

TEST_F(GameControllerEventsTest, CataclysmsStartAtTheirTimeOrAtOnce) {
  struct Case {
    const char* name;
    std::vector<int> startTimes;
    std::vector<std::vector<int>> kinds;  // of the composites scheduled
    std::vector<int> indexes;
  } cases[] = {
      {"none", {}, {}, {}},
      {"only by a trigger", {-1}, {}, {}},
      {"trigger first, then after 30 seconds", {-1, 30}, {{13, 18}}, {1}},
      {"a start time of 0 needs no wait", {0, 5}, {{18}, {13, 18}}, {0, 1}},
  };
  // A negative start time schedules nothing, 0 schedules kind 18 alone, and a positive one puts
  // kind 13 in front. For {-1, 30} the first record is skipped, so one composite {13, 18} remains
  // and carries index 1, the record's place in the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ControllerLevel& level = level_;
    // The rows share one level, so both lists are emptied. Left alone, the composite of the row
    // {-1, 30} would still be counted in the row {0, 5}, and the new records would start at index
    // 2 instead of 0.
    GameControllerAccess::runningItems(level.controller).clear();
    level.game.getCataclysms().clear();
    for (int start : c.startTimes) {
      CataclysmRecord record;
      record.StartTime = start;
      record.Duration = 1;
      level.game.getCataclysms().push_back(record);
    }
    level.controller.scheduleCataclysms();
    EXPECT_EQ(test::cataclysmIndexes(level.controller), c.indexes);
    std::vector<std::vector<int>> kinds;
    for (const auto& entry : level.controller.getRunningItems()) {
      std::vector<int> steps;
      // A cast to a reference throws when the item is no composite, so an unexpected item fails
      // the test instead of being passed over.
      for (const ActionItemPtr& step : dynamic_cast<BaseActionsItem&>(*entry.second).getQueue()) {
        steps.push_back(step->getKindId());
      }
      kinds.push_back(steps);
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(GameControllerEventsTest, TriggeredCataclysmStartsWithoutAWait) {
  // Two default records make the indexes 0 and 1 valid. A delay of zero and a negative one both
  // give kind 18 alone, and the expected {1, 0} follows the order of the calls, not of the
  // records.
  level_.game.getCataclysms().resize(2);
  level_.controller.buildCataclysmGoal(0.0f, 1);
  level_.controller.buildCataclysmGoal(-3.0f, 0);
  EXPECT_EQ(runningKinds(), (std::vector<std::vector<int>>{{18}, {18}}));
  EXPECT_EQ(test::cataclysmIndexes(level_.controller), (std::vector<int>{1, 0}));
}

// A pipe station upgraded again, or a second station, must not start a second
// removal of the barrier nor one of a barrier already gone.
TEST_F(GameControllerEventsTest, FloodBarrierDrainsOnceAndOnlyWhileItStands) {
  level_.controller.assignBarrierFloodGoal();
  EXPECT_TRUE(level_.controller.getRunningItems().empty()) << "a level without a flood barrier";

  level_.game.loadBuildings(
      test::parseXml("<Level><Buildings><B Type=\"BarrierFlood\" Position=\"550 250\"/></Buildings></Level>"), 0);
  const UnitPtr barrier = level_.game.getBarrierFlood();
  ASSERT_TRUE(barrier);
  level_.controller.assignBarrierFloodGoal();
  level_.controller.assignBarrierFloodGoal();
  EXPECT_EQ(test::countWorkOn(level_.controller, RemoveObstacleActionItem::kKind, barrier), 1u);
  // The total rules out a second composite that does its work on something other than the barrier.
  EXPECT_EQ(level_.controller.getRunningItems().size(), 1u);

  // The barrier kept by the level after it went.
  level_.controller.getRunningItems().begin()->second->cancel();
  barrier->disappear();
  level_.controller.assignBarrierFloodGoal();
  EXPECT_EQ(test::countWorkOn(level_.controller, RemoveObstacleActionItem::kKind, barrier), 0u)
      << "nothing for a barrier that is gone";
}

TEST_F(GameControllerEventsTest, EveryAnimalGrowsByItsOwnUpgradeStandingIdle) {
  const UnitPtr cow = level_.add(L"Cow", 0, cPoint(6, 6));
  const UnitPtr goat = level_.add(L"Goat", 0, cPoint(7, 6));
  const UnitPtr fence = level_.add(L"Fence", 0, cPoint(8, 6));
  level_.controller.startAnimalUpgrades();
  for (const UnitPtr& animal : {cow, goat}) {
    EXPECT_EQ(test::countWorkOn(level_.controller, UpgradeActionItem::kKind, animal), 1u);
    EXPECT_EQ(animal->getState(), USTATE_IDLE);
  }
  // The fence was in the level during the same call, so its count of 0 shows that units other than
  // animals are left out.
  EXPECT_EQ(test::countWorkOn(level_.controller, UpgradeActionItem::kKind, fence), 0u);

  // The calf joins after the level-wide call and gets its upgrade through the call for a single
  // unit; a count of exactly 1 also excludes a doubled one.
  const UnitPtr calf = level_.add(L"Cow", 0, cPoint(6, 7));
  level_.controller.startUnitUpgrade(calf);
  EXPECT_EQ(test::countWorkOn(level_.controller, UpgradeActionItem::kKind, calf), 1u);
}

TEST_F(GameControllerEventsTest, FinishHandlersMakeTheUnitDisappearOrCancelTheItem) {
  const UnitPtr fence = level_.add(L"Fence", 0, cPoint(8, 6));
  const auto probe = fake_controller::runProbe(level_.controller);
  GameController::disappearUnit(probe, fence);
  EXPECT_TRUE(fence->isDisappeared());
  // The first argument is empty, so the handler has to act on the second alone, the probe that was
  // still running.
  GameController::cancelItem(ActionItemPtr(), probe);
  EXPECT_FALSE(probe->isRunning());
}

} // namespace
