// GameController and the quake: orders on a unit the quake destroys, and a save
// taken after it, whose records still name the unit that left the level.
#include "game/behaviour/GameController.h"

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/CataclysmActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/ParkActionItem.h"
#include "game/behaviour/ReleaseTargetActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/ControllerLevel.h"
#include "support/game/WalkRig.h"
#include "support/game/GameControllerAccess.h"

namespace {

using GoalPtr = boost::shared_ptr<Goal>;

// Holds a controller level with one cataclysm record and the means to run it and to save
// afterwards. The tests differ in how far an order has got when its target vanishes: waiting or
// given orders are paid back, work under way is not.
class GameControllerQuakeTest : public ::testing::Test {
protected:
  GameControllerQuakeTest() : timer_(clock_, 0.25f) {
    // A limit of 100 stays far above the few orders made here, so none is turned away for a full
    // list.
    level_.rig.config.GoalsListLimit = 100;
    CataclysmRecord record;
    record.Duration = 1;
    record.RichterPoints = 1;
    // This becomes record 0, the index that both doomed() and quake() use; another record pushed
    // before it would break them.
    level_.game.getCataclysms().push_back(record);
  }

  // Adds a fence that leaves the level when cataclysm 0 strikes. A fence added without this index
  // stays standing.
  UnitPtr doomed(const cPoint& cell) {
    const UnitPtr fence = level_.add(L"Fence", 0, cell);
    fence->setDisappearOnCataclysm(0);
    return fence;
  }
  // Starts the item by hand and drives it through the rig. No started handler is connected here to
  // register it with the controller, which matters to the test that counts running items.
  void quake() {
    auto item = boost::make_shared<CataclysmActionItem>(0);
    item->start();
    test::WalkRig::run(*item);
  }
  // The controller's block as the level save writes it: units that left the
  // level are in no index, so they are written as -1.
  cSaveStream save() {
    // A unit's id is its place in units_, because both are filled in the same pass; load() turns
    // the ids back into units by that place. As units_ is only appended to, a second call in one
    // test would shift the places away from the ids.
    std::map<UnitPtr, int> ids;
    for (const auto& entry : level_.game.getUnitsByType()) {
      const int id = static_cast<int>(ids.size());
      ids.emplace(entry.second, id);
      units_.push_back(entry.second);
    }
    cSaveStream stream;
    level_.controller.save(stream, ids);
    // Rewinds the stream, so that a reader begins at the block's first byte.
    stream.seek(0, 0);
    return stream;
  }

  test::ControllerLevel level_;
  // The clock is declared before the timer that is built on it, since members are constructed in
  // the order of declaration.
  host::FakeClock clock_;
  test::StepTimer timer_;
  std::vector<UnitPtr> units_;
};

} // namespace

TEST_F(GameControllerQuakeTest, OrdersOnAUnitTheQuakeDestroysAreWithdrawnWithTheirCostBack) {
  GameController& controller = level_.controller;
  // With a single hero, the first order is given to him and the next two have to wait, which
  // covers both states in one quake.
  const UnitPtr hero = level_.parkedHero();
  const UnitPtr given = doomed(cPoint(7, 5));
  // The costs 5, 7 and 11 are all different, so the money left shows which orders were paid back:
  // 77 after ordering, and 89 once 5 and 7 have returned.
  controller.enqueueGoal(given, level_.money(5), false);
  const UnitPtr waiting = doomed(cPoint(9, 5));
  controller.enqueueGoal(waiting, level_.money(7), false);
  const UnitPtr standing = level_.add(L"Fence", 0, cPoint(11, 5));
  controller.enqueueGoal(standing, level_.money(11), false);
  ASSERT_EQ(controller.getGoals().size(), 3u);
  ASSERT_EQ(controller.getGoals().front()->getWorker(), hero);
  EXPECT_EQ(level_.money(), 100 - 5 - 7 - 11);

  quake();
  EXPECT_TRUE(given->isDisappeared());
  EXPECT_TRUE(waiting->isDisappeared());
  ASSERT_EQ(controller.getGoals().size(), 1u);
  EXPECT_EQ(controller.getGoals().front()->getTarget(), standing);
  EXPECT_EQ(level_.money(), 100 - 11);
  // The hero loses his withdrawn goal and heads home, although the order on the standing fence is
  // still in the list.
  EXPECT_FALSE(hero->getGoal());
  EXPECT_TRUE(hero->getHomewardItem()) << "walks home";
}

TEST_F(GameControllerQuakeTest, WorkOnAUnitTheQuakeDestroyedIsDroppedOnReadingAndItsHeroGoesHome) {
  GameController& controller = level_.controller;
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(6, 5));
  const UnitPtr fence = doomed(cPoint(7, 5));
  // Work under way: the goal at work and its composite, whose steps name the fence.
  const auto goal = boost::make_shared<Goal>(fence, level_.money(4));
  // The goal is set up by hand as already at work and pushed straight into the list, so
  // enqueueGoal() neither charges for it nor hands it out.
  goal->setWorker(hero);
  goal->setState(Goal::Working);
  hero->setGoal(goal);
  GameControllerAccess::goals(controller).push_back(goal);
  auto work = boost::make_shared<BaseActionsItem>();
  work->addItem(boost::make_shared<ReleaseTargetActionItem>(fence));
  work->addItem(boost::make_shared<ParkActionItem>(hero));
  // The handler must be connected before start(), because the started signal is what registers the
  // composite with the controller.
  work->connectStarted([&controller](ActionItemPtr item) { controller.registerGoal(item); });
  goal->setItem(work);
  work->start();
  // A waiting order elsewhere, and a timer that names no unit, stay.
  const UnitPtr road = level_.add(L"Road", 0, cPoint(9, 9));
  // The only hero already has a goal, so this order stays waiting and is saved without a worker.
  controller.enqueueGoal(road, level_.money(3), false);
  controller.startAutoProgress();

  quake();
  ASSERT_TRUE(fence->isDisappeared());
  ASSERT_EQ(controller.getGoals().size(), 2u) << "an order at work outlives its target";
  // The block is written while the old controller still holds its goals and items; only then are
  // they released.
  cSaveStream saved = save();
  controller.releaseAll(units_);
  // Read after the release, so that the later comparison shows only what load() does to the money.
  const int moneyBefore = level_.money();

  GameController loaded;
  loaded.load(saved, units_);
  ASSERT_EQ(loaded.getGoals().size(), 1u);
  EXPECT_EQ(loaded.getGoals().front()->getTarget(), road);
  EXPECT_EQ(level_.money(), moneyBefore) << "no cost back for work already under way";
  EXPECT_FALSE(hero->getGoal());
  EXPECT_TRUE(hero->getHomewardItem()) << "walks home";
  // The timer and the walk home run; the work's composite is gone.
  ASSERT_EQ(loaded.getRunningItems().size(), 2u);
  int composites = 0;
  for (const auto& entry : loaded.getRunningItems()) {
    // Composites carry kind id 0, which makes the cast below valid; the timer is skipped here.
    if (entry.second->getKindId() != 0) continue;
    ++composites;
    const auto walk = boost::static_pointer_cast<BaseActionsItem>(entry.second);
    ASSERT_TRUE(walk->getCurrent());
    EXPECT_EQ(walk->getCurrent()->getKindId(), MoveActionItem::kKind) << "the walk home";
  }
  EXPECT_EQ(composites, 1);
  loaded.releaseAll(units_);
}

TEST_F(GameControllerQuakeTest, GivenOrdersWithoutTheirWalkOrOnAGoneTargetAreDroppedWithTheirCostBack) {
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(6, 5));
  const UnitPtr road = level_.add(L"Road", 0, cPoint(9, 9));
  const UnitPtr parked = level_.parkedHero();
  // Leaves the road reserved, as a given order would, so that the check after loading shows the
  // reservation being lifted.
  road->reserve(-1);
  // The places in this list must match the ids in the map below.
  std::vector<UnitPtr> units = {hero, road, parked};
  const std::map<UnitPtr, int> ids = {{hero, 0}, {road, 1}, {parked, 2}};
  cSaveStream stream;
  // The block is written by hand: the number of running items, the number of goals, then the
  // goals. Here that is 0 items and 2 goals, so the assigned goal has no walk to go with it.
  cSaveStream::writeInt(stream, 0);
  cSaveStream::writeInt(stream, 2);
  Goal walkless(road, level_.money(6));  // given, but no walk came back
  walkless.setWorker(hero);
  walkless.setState(Goal::Assigned);
  walkless.save(stream, ids);
  Goal gone(UnitPtr(), level_.money(9));  // waiting on a unit that left the level
  gone.save(stream, ids);
  stream.seek(0, 0);
  const int money = level_.money();

  GameController loaded;
  loaded.load(stream, units);
  EXPECT_TRUE(loaded.getGoals().empty());
  // Neither order had reached its work, so both costs return, 15 in all.
  EXPECT_EQ(level_.money(), money + 6 + 9);
  EXPECT_FALSE(road->isReserved());
  EXPECT_FALSE(hero->getGoal());
  EXPECT_TRUE(hero->getHomewardItem()) << "walks home";
  // Only the hero who lost an order is sent home; one who is parked already must not be given a
  // walk.
  EXPECT_FALSE(parked->getHomewardItem()) << "the parked hero stays";
  loaded.releaseAll(units);
}
