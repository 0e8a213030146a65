// GameController's return trips: home, home with a load, and a saved animal to
// the hospital; and both kinds of trip carried across a save and resume.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/DeliverAnimalActionItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/ControllerLevel.h"
#include "support/game/GameControllerAccess.h"

namespace {

using GoalPtr = boost::shared_ptr<Goal>;

// Every test gets its own level, clock and timer, so units and running items never leak from one
// test to the next. Tests drive the controller frame by frame through runUntil() and look at the
// outcome on the hero, in the goal list and among the running items.
class GameControllerTripsTest : public ::testing::Test {
protected:
  // timer_ is built from clock_, so clock_ has to stay declared before it: members are constructed
  // in the order of their declaration, not of this list.
  GameControllerTripsTest() : timer_(clock_, 0.1f) {
    level_.rig.config.GoalsListLimit = 100;
    // A delivery does not end the level.
    level_.keepOpen(cPoint(15, 9));
  }

  // The kinds of a composite's children still to end, the running one first.
  static std::vector<int> kindsOf(const ActionItemPtr& item) {
    // A null pointer or an item that is no composite gives an empty list, because the dynamic_cast
    // then yields null. A comparison with the expected kinds fails cleanly instead of crashing.
    std::vector<int> kinds;
    if (auto* composite = dynamic_cast<BaseActionsItem*>(item.get())) {
      for (const ActionItemPtr& child : composite->getQueue()) kinds.push_back(child->getKindId());
    }
    return kinds;
  }

  // Compares the item pointers themselves, so another item of the same kinds does not count as
  // registered.
  bool isRegistered(const ActionItemPtr& item) const {
    for (const auto& entry : level_.controller.getRunningItems()) {
      if (entry.second == item) return true;
    }
    return false;
  }

  // Frames of the running items until done() or the limit; answers the frames.
  int runUntil(const std::function<bool()>& done, int limit = 2000) {
    // done() is asked before each update, so a condition that already holds gives 0 and a run that
    // hits the limit gives -1. Callers that expect more than 0 therefore reject both. A done()
    // that stays false simply runs limit frames: with limit 25 the controller is updated 25 times.
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return frame;
      level_.controller.update();
    }
    return -1;
  }

  // A hero out on the field working a goal on target that needs a Saw.
  GoalPtr giveGoal(const UnitPtr& hero, const UnitPtr& target) {
    // The goal is wired by hand, without the controller's own assignment: goal and hero point at
    // each other and the goal stands in the controller's list. It has neither a path nor an item,
    // so no walk starts from here.
    const auto goal = boost::make_shared<Goal>(target, level_.money(1));
    goal->setAttachType(level_.typeId(L"Saw"));
    goal->setWorker(hero);
    goal->setState(Goal::Working);
    hero->setGoal(goal);
    GameControllerAccess::goals(level_.controller).push_back(goal);
    return goal;
  }

  void checkHeroGoesOnHomeWhenNoRecipeTakesHim(bool load);

  test::ControllerLevel level_;
  host::FakeClock clock_;
  test::StepTimer timer_;
};

} // namespace

TEST_F(GameControllerTripsTest, HomeAndUnloadWalkToTheBaseAndPark) {
  const int money = level_.rig.config.getResourceNames().getId(L"Money");
  // Kind 4 is the walk and 16 ends both trips. Unloading puts 10 between them, so the load is
  // handed over after the walk and before the last step.
  const struct {
    const char* name;
    bool unload;
    std::vector<int> kinds;
    eUnitState walking;
  } cases[] = {
      {"go home", false, {4, 16}, USTATE_MOVE},
      {"unload", true, {4, 10, 16}, USTATE_CARRY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr hero = level_.heroWithTool(cPoint(12, 5), L"Saw");
    // Kept by pointer, since the tool has to be asked after the trip whether it disappeared.
    const UnitPtr tool = hero->getAttaches().front();
    // Both heroes carry 3, also the one who merely goes home. He must still have them at the end,
    // which shows that only the unload trip empties the hero.
    hero->getResources().insert(money, 3);
    // Read before the trip starts, so a change made at any point of it would show in the last
    // check.
    const int stock = level_.money();
    if (c.unload) {
      level_.controller.assignUnloadGoal(hero);
    } else {
      level_.controller.assignGoHomeGoal(hero);
    }
    const ActionItemPtr trip = hero->getHomewardItem();
    ASSERT_TRUE(trip);
    EXPECT_TRUE(isRegistered(trip));
    EXPECT_EQ(kindsOf(trip), c.kinds);
    EXPECT_EQ(hero->getState(), c.walking);
    EXPECT_EQ(tool->getState(), USTATE_MOVE_BACK);
    // The running child has to be the walk, and its last cell the one the game's path search gives
    // for this hero and the base. The comparison is made before the first update, while the hero
    // still stands where the trip began.
    const auto move = boost::dynamic_pointer_cast<MoveActionItem>(static_cast<BaseActionsItem&>(*trip).getCurrent());
    ASSERT_TRUE(move);
    EXPECT_EQ(move->getPath()->back(), std::get<0>(level_.game.findPath(hero, level_.base))->back());

    // The local pointer keeps the trip alive after the controller has dropped it, so it can still
    // be asked whether it runs.
    EXPECT_GT(runUntil([&] { return !trip->isRunning(); }), 0);
    EXPECT_TRUE(level_.game.isParked(hero));
    EXPECT_FALSE(hero->getHomewardItem());
    EXPECT_FALSE(isRegistered(trip));
    EXPECT_TRUE(tool->isDisappeared());
    EXPECT_EQ(hero->getResources().getAmount(money), c.unload ? 0 : 3);
    EXPECT_EQ(level_.money(), stock) << "the stock got the goods when they were collected";
  }
}

TEST_F(GameControllerTripsTest, GoalOnTheWayHomeCancelsTheTripWhereTheHeroIsDrawn) {
  const UnitPtr hero = level_.heroWithTool(cPoint(14, 5), L"Saw");
  level_.controller.assignGoHomeGoal(hero);
  const ActionItemPtr trip = hero->getHomewardItem();
  // The condition never holds, so this is a plain run of 25 frames that leaves the hero somewhere
  // along his way.
  runUntil([] { return false; }, 25);
  // Copied before the new goal arrives, because that goal cancels the walk and starts another one.
  const Engine::cVector2 drawn = hero->getView()->getPosition();
  // Without this the cell check further down would prove nothing: a hero still in his first cell
  // passes it even if the cancel never moved his cell.
  ASSERT_NE(level_.game.screenToCell(drawn), cPoint(14, 5)) << "on the way";

  // No frame runs between this call and the checks, so the old trip has to be cancelled and the
  // hero given the goal inside the call itself.
  level_.controller.enqueueGoal(level_.add(L"Fence", 0, cPoint(8, 8)), cGameResources(), false);
  EXPECT_TRUE(hero->getGoal());
  EXPECT_FALSE(trip->isRunning());
  EXPECT_FALSE(isRegistered(trip));
  EXPECT_FALSE(hero->getHomewardItem());
  EXPECT_EQ(hero->getCell(), level_.game.screenToCell(drawn));
  EXPECT_EQ(level_.controller.getRunningItems().size(), 1u) << "only the new goal's walk";
}

TEST_F(GameControllerTripsTest, SavedAnimalGoesToTheFirstHospital) {
  const UnitPtr cows[] = {level_.add(L"Cow", 0, cPoint(12, 5)), level_.add(L"Cow", 0, cPoint(12, 7))};
  const UnitPtr heroes[] = {level_.heroWithTool(cPoint(12, 5), L"Saw"), level_.heroWithTool(cPoint(12, 7), L"Saw")};
  // The cow is attached after the tool, so the tool is the front attachment and the cow the back
  // one. The checks on front() and back() below depend on this order.
  for (int i = 0; i < 2; ++i) heroes[i]->attachUnit(cows[i]);

  // Without a hospital the hero takes the animal home.
  const GoalPtr first = giveGoal(heroes[0], cows[0]);
  // The old goal is dropped from the hero and from the list even though no new goal takes its
  // place.
  level_.controller.assignReturnAnimalGoal(heroes[0]);
  EXPECT_FALSE(heroes[0]->getGoal());
  EXPECT_TRUE(level_.controller.getGoals().empty());
  EXPECT_EQ(kindsOf(heroes[0]->getHomewardItem()), (std::vector<int>{4, 16}));
  EXPECT_EQ(heroes[0]->getAttaches().back(), cows[0]) << "still carried";

  // Of the two hospitals the one added first must become the target, so the order of these two
  // lines matters.
  const UnitPtr hospital = level_.add(L"Hospital", 0, cPoint(16, 3));
  level_.add(L"Hospital", 0, cPoint(6, 9));  // nearer, added later
  const GoalPtr second = giveGoal(heroes[1], cows[1]);
  level_.controller.assignReturnAnimalGoal(heroes[1]);
  const GoalPtr trip = heroes[1]->getGoal();
  ASSERT_TRUE(trip);
  // The trip is a new goal, not the old one pointed elsewhere. It takes over the attach type but
  // has an empty cost, and it lives on the hero alone, outside the controller's list.
  EXPECT_NE(trip, second);
  EXPECT_EQ(trip->getTarget(), hospital);
  EXPECT_EQ(trip->getAttachType(), level_.typeId(L"Saw"));
  EXPECT_TRUE(trip->getCost().isEmpty());
  ASSERT_TRUE(trip->getPath());
  EXPECT_EQ(trip->getPath()->front(), cPoint(12, 7));
  EXPECT_TRUE(level_.controller.getGoals().empty()) << "neither the old goal nor the new one";
  EXPECT_FALSE(heroes[1]->getHomewardItem());
  EXPECT_EQ(heroes[1]->getState(), USTATE_CARRY);
  EXPECT_EQ(heroes[1]->getAttaches().front()->getState(), USTATE_MOVE);
  // The first hero's trip home, {4, 16}, is running as well, so the hospital walk is picked out by
  // its own kinds, {4, 22}.
  ActionItemPtr walk;
  for (const auto& entry : level_.controller.getRunningItems()) {
    if (kindsOf(entry.second) == std::vector<int>{4, 22}) walk = entry.second;
  }
  ASSERT_TRUE(walk);

  // The end of this one composite must complete the cow, take it off the level, clear the goal and
  // start the trip home, all without another order.
  EXPECT_GT(runUntil([&] { return !walk->isRunning(); }), 0);
  EXPECT_TRUE(cows[1]->isCompleted());
  EXPECT_TRUE(cows[1]->isDisappeared());
  EXPECT_FALSE(heroes[1]->getGoal());
  EXPECT_TRUE(heroes[1]->getHomewardItem()) << "then home";
  (void)first;
}

TEST_F(GameControllerTripsTest, ReturnOfAnAnimalWithoutAGoalThrows) {
  const UnitPtr hero = level_.heroWithTool(cPoint(12, 5), L"Saw");
  // The controller throws a plain string here, so the handler takes a const char* and can compare
  // the text. Having a goal is a precondition of the call, and this hero was never given one.
  try {
    level_.controller.assignReturnAnimalGoal(hero);
    ADD_FAILURE() << "no throw";
  } catch (const char* text) {
    EXPECT_STREQ(text, "GameController::assignReturnAnimalGoal(): previous goal is 0");
  }
}

TEST_F(GameControllerTripsTest, ResumedTripsKeepTheirGoalAndTheirHomewardItem) {
  GameController& controller = level_.controller;
  level_.add(L"Hospital", 0, cPoint(16, 3));
  const UnitPtr cow = level_.add(L"Cow", 0, cPoint(12, 7));
  const UnitPtr carrier = level_.heroWithTool(cPoint(12, 7), L"Saw");
  carrier->attachUnit(cow);
  giveGoal(carrier, cow);
  controller.assignReturnAnimalGoal(carrier);
  const UnitPtr walker = level_.heroWithTool(cPoint(14, 9), L"Saw");
  controller.assignGoHomeGoal(walker);
  // A few frames bring both walks under way, so the save catches them in motion.
  runUntil([] { return false; }, 5);

  // The two containers must number the units alike: size() is read before push_back(), so the
  // first unit gets 0 and sits at index 0, the second gets 1, and so on. Saving writes the numbers
  // from the map and loading looks them up in the vector.
  std::map<UnitPtr, int> unitIds;
  std::vector<UnitPtr> units;
  for (const auto& entry : level_.game.getUnitsByType()) {
    unitIds.emplace(entry.second, static_cast<int>(units.size()));
    units.push_back(entry.second);
  }
  // The order counts: save first, then release the running state, then go back to the start of the
  // stream, since writing left it at the end, and only then load into the same units.
  cSaveStream saved;
  controller.save(saved, unitIds);
  controller.releaseAll(units);
  saved.seek(0, 0);
  controller.load(saved, units);
  // One item for the carrier's way to the hospital and one for the walker's way home.
  ASSERT_EQ(controller.getRunningItems().size(), 2u);

  // Asked from the carrier, since the goal of a hospital trip is not in the controller's list,
  // neither before the save nor after it.
  const GoalPtr hospitalGoal = carrier->getGoal();
  ASSERT_TRUE(hospitalGoal) << "the trip to the hospital has its goal back";
  EXPECT_TRUE(hospitalGoal->getCost().isEmpty());
  EXPECT_TRUE(controller.getGoals().empty());
  const ActionItemPtr homeward = walker->getHomewardItem();
  ASSERT_TRUE(homeward) << "the walk home is the walker's homeward item again";
  EXPECT_TRUE(isRegistered(homeward));

  // A new order for the walker ends the loaded walk home: one composite moves him.
  controller.enqueueGoal(level_.add(L"Fence", 0, cPoint(13, 11)), cGameResources(), false);
  // The carrier is still busy with the cow, so the new order falls to the walker.
  ASSERT_TRUE(walker->getGoal());
  EXPECT_FALSE(homeward->isRunning());
  EXPECT_FALSE(isRegistered(homeward));
  EXPECT_FALSE(walker->getHomewardItem());

  // The loaded hospital trip has to run to its end undisturbed by the walker's new order.
  EXPECT_GT(runUntil([&] { return cow->isDisappeared(); }), 0);
  EXPECT_TRUE(cow->isCompleted());
  EXPECT_FALSE(carrier->getGoal()) << "the goal ended the usual way";
  EXPECT_TRUE(carrier->getHomewardItem());
}

// A mill with outputs but no pile attached has nothing to collect: the recipe
// builds no items, and the hero chosen for it on his way home (with a load or
// not) must go on home, the load handed in there.
void GameControllerTripsTest::checkHeroGoesOnHomeWhenNoRecipeTakesHim(bool load) {
  const int money = level_.rig.config.getResourceNames().getId(L"Money");
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(8, 8));
  const UnitPtr hero = level_.heroWithTool(cPoint(14, 5), L"Saw");
  if (load) {
    hero->getResources().insert(money, 3);
    level_.controller.assignUnloadGoal(hero);
  } else {
    level_.controller.assignGoHomeGoal(hero);
  }
  runUntil([] { return false; }, 25);
  ASSERT_FALSE(level_.game.isParked(hero)) << "on the way";

  // The goal is put into the list directly and assignment asked for once, so the attempt happens
  // at a known moment. Its attach type matches the Saw the hero carries, which makes him a
  // candidate.
  const auto goal = boost::make_shared<Goal>(mill, cGameResources());
  goal->setAttachType(level_.typeId(L"Saw"));
  GameControllerAccess::goals(level_.controller).push_back(goal);
  level_.controller.assignNextGoal();
  // The goal has to fall back to waiting, and the hero must not be left holding it.
  EXPECT_EQ(goal->getState(), Goal::Waiting);
  EXPECT_FALSE(hero->getGoal());
  // Fetched after the attempt, so the test accepts either the same trip or a newly made one. What
  // counts is that it runs, is registered and still has the unload step when there is a load.
  const ActionItemPtr trip = hero->getHomewardItem();
  ASSERT_TRUE(trip) << "still going home";
  EXPECT_TRUE(trip->isRunning());
  EXPECT_TRUE(isRegistered(trip));
  EXPECT_EQ(kindsOf(trip), load ? std::vector<int>({4, 10, 16}) : std::vector<int>({4, 16}));

  // The waiting goal goes first, so that nothing can draw the hero aside during the run home.
  GameControllerAccess::goals(level_.controller).remove(goal);
  EXPECT_GT(runUntil([&] { return level_.game.isParked(hero); }), 0);
  EXPECT_FALSE(hero->getHomewardItem());
  EXPECT_EQ(hero->getResources().getAmount(money), 0) << "nothing kept back";
}

TEST_F(GameControllerTripsTest, GoalNoRecipeTakesLeavesTheHeroOnHisWayHome) {
  checkHeroGoesOnHomeWhenNoRecipeTakesHim(false);
}

TEST_F(GameControllerTripsTest, GoalNoRecipeTakesLeavesTheHeroOnHisWayHomeWithHisLoad) {
  checkHeroGoesOnHomeWhenNoRecipeTakesHim(true);
}
