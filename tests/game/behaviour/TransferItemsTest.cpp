// The transfer and instant items: what each does to the worker, the stock, the
// target and the worker's goal, the wait item's timing, a target that another
// hero already took, and their records.
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/CollectActionItem.h"
#include "game/behaviour/DeliverAnimalActionItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/LoadActionItem.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/ParkActionItem.h"
#include "game/behaviour/SetStateActionItem.h"
#include "game/behaviour/SupplyPlantActionItem.h"
#include "game/behaviour/UnloadActionItem.h"
#include "game/behaviour/WaitActionItem.h"
#include "game/behaviour/FallActionItem.h"
#include "game/behaviour/ProduceActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "host/FakeClock.h"
#include "support/game/LevelEvents.h"
#include "support/StepTimer.h"
#include "support/game/ControllerLevel.h"
#include "support/game/WalkRig.h"
#include "support/game/GameControllerAccess.h"

namespace {

using GoalPtr = boost::shared_ptr<Goal>;

// Public: the cases' functions reach into it.
class TransferItemsTest : public ::testing::Test {
public:
  // The timer is built on clock_ with a step of 1 s, so clock_ has to be declared before timer_.
  // Wait times below are counted in these steps.
  TransferItemsTest() : timer_(clock_, 1.0f) {
    level_.rig.config.GoalsListLimit = 100;
    // The level goes on after a delivery unless a case closes it.
    level_.keepOpen(cPoint(15, 9));
  }

  int id(const wchar_t* resource) { return level_.rig.config.getResourceNames().getId(resource); }
  // An amount of 0 adds no entry, so set(0, 0) gives an empty set.
  cGameResources set(int money, int steel) {
    cGameResources resources;
    if (money != 0) resources.insert(id(L"Money"), money);
    if (steel != 0) resources.insert(id(L"Steel"), steel);
    return resources;
  }
  int stock(const wchar_t* resource) { return level_.game.getStock().getAmount(id(resource)); }

  // A hero on the field working a goal on target (in the goals list, given).
  GoalPtr giveGoal(const UnitPtr& hero, const UnitPtr& target) {
    // Sets up both directions, goal to worker and worker to goal, and then puts the goal straight
    // into the controller's list. This skips the controller's own choice of worker, so the case
    // decides which hero works on what.
    const auto goal = boost::make_shared<Goal>(target, cGameResources());
    goal->setWorker(hero);
    goal->setState(Goal::Assigned);
    hero->setGoal(goal);
    GameControllerAccess::goals(level_.controller).push_back(goal);
    return goal;
  }

  // A pile with goods of its own, standing on its own or produced by owner.
  UnitPtr pile(const cPoint& cell, int money, const UnitPtr& owner = UnitPtr()) {
    // With an owner the pile is attached to it and counts as its product; without one it stands
    // alone. The money is added on top of whatever the new unit already holds.
    const UnitPtr unit = level_.add(L"Pile", 0, cell);
    unit->getResources() += set(money, 0);
    if (owner) owner->attachUnit(unit);
    return unit;
  }

  // The kinds of a composite's children still to end, the running one first.
  static std::vector<int> kindsOf(const ActionItemPtr& item) {
    // A null item or one that is not a composite gives an empty list, so a missing trip fails the
    // comparison instead of crashing the test.
    std::vector<int> kinds;
    auto* composite = dynamic_cast<BaseActionsItem*>(item.get());
    if (composite == nullptr) return kinds;
    for (const ActionItemPtr& child : composite->getQueue()) kinds.push_back(child->getKindId());
    return kinds;
  }

  // All cases of a test share this level, its stock and its controller. Checks therefore compare
  // with values taken before, or rely on the starting 100 Money.
  test::ControllerLevel level_;
  host::FakeClock clock_;
  test::StepTimer timer_;
};

} // namespace

// Each row builds its item and surroundings, then the loop starts the item, updates it once and
// compares everything it touched. Each hero begins with 2 Money and the loads and gains below are
// reckoned from that.
TEST_F(TransferItemsTest, EachTransferOnWorkerStockTargetAndGoal) {
  // None means no homeward item at all, Home a walk ending in the base, and Unload the same walk
  // with the load put down before parking.
  enum Trip { None, Home, Unload };
  // Filled partly by the loop, which makes the hero, and partly by the row's make function. A
  // target or watched unit left null is not checked.
  struct Setup {
    UnitPtr hero;
    UnitPtr target;    // the unit whose fate the case watches
    UnitPtr watched;   // a unit whose reservation the case watches
  };
  const struct {
    const char* name;
    // Called when the loop reaches the row, not when the table is built, so its units join the
    // level only then. It takes the fixture as an argument because the lambdas capture nothing.
    std::function<ActionItemPtr(TransferItemsTest&, Setup&)> make;
    // Counts the worker's whole load, not the change. Collecting 3 with 2 in hand gives 5, while
    // the stock gains only the 3.
    int load;          // Money the worker carries afterwards
    eUnitState state;  // the worker's state afterwards
    int stockGain;     // Money the stock gained
    // Checked only where the worker had a goal to begin with; rows without one leave it false.
    bool goalEnds;
    Trip trip;         // the trip the worker is sent on when its goal ends
    bool targetGone;
    bool watchedReserved;
    std::vector<std::string> calls;  // the controller stand-ins' notes, "produces <type>" and "falls <type>"
  } cases[] = {
      {"collect a pile with falling delay 0",
       [](TransferItemsTest& t, Setup& s) {
         // Both the worker and the stock get the 3 Money: the stock is credited at the pick-up and
         // the worker merely carries the goods home. That is why the later unloading adds nothing
         // to the stock.
         s.target = t.pile(cPoint(8, 5), 3);
         t.giveGoal(s.hero, s.target);
         return boost::make_shared<CollectActionItem>(s.hero, s.target, UnitPtr());
       },
       5, USTATE_CARRY, 3, true, Unload, true, false, {}},
      {"collect a pile with falling delay 5: a copy falls again",
       [](TransferItemsTest& t, Setup& s) {
         s.target = t.pile(cPoint(8, 5), 3);
         // A falling delay other than 0 makes the pile come back. The collected pile is gone as
         // before, and a new one of the same type is queued to fall.
         s.target->setFallingDelay(5.0f);
         t.giveGoal(s.hero, s.target);
         return boost::make_shared<CollectActionItem>(s.hero, s.target, UnitPtr());
       },
       5, USTATE_CARRY, 3, true, Unload, true, false, {"falls Pile"}},
      {"collect the product of a mill a waiting order reserved (-1)",
       [](TransferItemsTest& t, Setup& s) {
         s.watched = t.level_.add(L"Mill", 1, cPoint(9, 7));
         // The reservation -1 belongs to an order still waiting for this product, so collecting
         // the product must clear it. The load is 2 + 1 = 3.
         s.watched->reserve(-1);
         s.target = t.pile(cPoint(9, 8), 1, s.watched);
         t.giveGoal(s.hero, s.target);
         return boost::make_shared<CollectActionItem>(s.hero, s.target, UnitPtr());
       },
       3, USTATE_CARRY, 1, true, Unload, true, false, {}},
      {"collect the product of a mill a goal at work reserved (1)",
       [](TransferItemsTest& t, Setup& s) {
         s.watched = t.level_.add(L"Mill", 1, cPoint(9, 7));
         // A positive code belongs to a goal already at work on the mill. Collecting its product
         // must leave that reservation standing, unlike -1 above.
         s.watched->reserve(1);
         s.target = t.pile(cPoint(9, 8), 1, s.watched);
         t.giveGoal(s.hero, s.target);
         return boost::make_shared<CollectActionItem>(s.hero, s.target, UnitPtr());
       },
       3, USTATE_CARRY, 1, true, Unload, true, true, {}},
      {"load adds to what the worker carries; the goal goes on",
       [](TransferItemsTest& t, Setup& s) {
         t.giveGoal(s.hero, t.level_.add(L"Plant", 1, cPoint(9, 7)));
         // Loading gives 2 + 6 = 8 in the worker's hands. The stock does not change and the goal
         // stays, as loading is a step on the way to the target and not its end.
         return boost::make_shared<LoadActionItem>(s.hero, t.set(6, 0));
       },
       8, USTATE_CARRY, 0, false, None, false, false, {}},
      {"unload a load: the stock had it already",
       [](TransferItemsTest& t, Setup& s) {
         t.giveGoal(s.hero, t.level_.add(L"Pile", 0, cPoint(9, 7)));
         // The 2 Money vanish from the worker and the stock stays as it was, because it was
         // credited when the goods were collected.
         return boost::make_shared<UnloadActionItem>(s.hero);
       },
       0, USTATE_IDLE, 0, true, Home, false, false, {}},
      {"unload an empty load on the way home (no goal)",
       [](TransferItemsTest&, Setup& s) {
         // Without goods and without a goal, unloading only leaves the worker idle; no new trip
         // may begin, as the worker is already on its way home.
         s.hero->getResources().clear();
         return boost::make_shared<UnloadActionItem>(s.hero);
       },
       0, USTATE_IDLE, 0, false, None, false, false, {}},
      {"supply a plant whose product is reserved: it stays",
       [](TransferItemsTest& t, Setup& s) {
         const UnitPtr plant = t.level_.add(L"Plant", 1, cPoint(9, 7));
         s.target = t.pile(cPoint(9, 8), 1, plant);
         // Another order holds the product, so the worker must not take it. The plant still gets
         // its supply and starts a run, and the worker goes home empty-handed.
         s.target->reserve(4);
         s.watched = s.target;
         t.giveGoal(s.hero, plant);
         return boost::make_shared<SupplyPlantActionItem>(s.hero, plant);
       },
       0, USTATE_IDLE, 0, true, Home, false, true, {"produces Plant"}},
      {"supply a plant whose product is free: the worker takes it",
       [](TransferItemsTest& t, Setup& s) {
         const UnitPtr plant = t.level_.add(L"Plant", 1, cPoint(9, 7));
         // The worker hands over its 2 Money and leaves with the product's 1, so its load is 1 and
         // not 3. The product is credited to the stock like any collected pile.
         s.target = t.pile(cPoint(9, 8), 1, plant);
         t.giveGoal(s.hero, plant);
         return boost::make_shared<SupplyPlantActionItem>(s.hero, plant);
       },
       1, USTATE_CARRY, 1, true, Unload, true, false, {"produces Plant"}},
      {"supply a unit that is not a plant",
       [](TransferItemsTest& t, Setup& s) {
         // A mill has no production to start, so the goods are handed over and the goal ends
         // without a run.
         const UnitPtr mill = t.level_.add(L"Mill", 1, cPoint(9, 7));
         t.giveGoal(s.hero, mill);
         return boost::make_shared<SupplyPlantActionItem>(s.hero, mill);
       },
       0, USTATE_IDLE, 0, true, Home, false, false, {}},
      {"deliver with no animal attached",
       [](TransferItemsTest& t, Setup& s) {
         // The hero carries nothing to deliver, yet the goal must end and the hero go home, or it
         // would stay bound to the hospital.
         const UnitPtr hospital = t.level_.add(L"Hospital", 0, cPoint(12, 9));
         t.giveGoal(s.hero, hospital);
         return boost::make_shared<DeliverAnimalActionItem>(s.hero, hospital);
       },
       0, USTATE_IDLE, 0, true, Home, false, false, {}},
      {"deliver the carried animal",
       [](TransferItemsTest& t, Setup& s) {
         const UnitPtr hospital = t.level_.add(L"Hospital", 0, cPoint(12, 9));
         s.target = t.level_.add(L"Cow", 0, cPoint(5, 5));
         // Attaching makes the hero the animal's owner, which is how the delivery finds what to
         // hand over. The animal leaves the level afterwards.
         s.hero->attachUnit(s.target);
         t.giveGoal(s.hero, hospital);
         return boost::make_shared<DeliverAnimalActionItem>(s.hero, hospital);
       },
       0, USTATE_IDLE, 0, true, Home, true, false, {}},
      {"deliver after the hospital goal was lost (a resumed level): home all the same",
       [](TransferItemsTest& t, Setup& s) {
         s.target = t.level_.add(L"Cow", 0, cPoint(5, 5));
         s.hero->attachUnit(s.target);
         // With no goal to end, the trip home cannot depend on one. The animal is delivered and
         // the hero walks home as in the row above.
         return boost::make_shared<DeliverAnimalActionItem>(s.hero, t.level_.add(L"Hospital", 0, cPoint(12, 9)));
       },
       0, USTATE_IDLE, 0, false, Home, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Remembers the highest key among the running items, or 0 if there are none, so that items
    // started by this case can be told from those left by earlier ones.
    const int32_t lastItem = level_.controller.getRunningItems().empty() ? 0 : level_.controller.getRunningItems().rbegin()->first;
    Setup setup;
    setup.hero = level_.add(L"hero", 0, cPoint(5, 5));
    setup.hero->getResources() += set(2, 0);
    // The hero arrives in the moving state, so an item that forgot to set the state would be
    // noticed where idle or carrying is expected.
    setup.hero->setState(USTATE_MOVE);
    const ActionItemPtr item = c.make(*this, setup);
    // Kept here because the hero may drop the goal during the update, and the search through the
    // controller's list still needs it.
    const GoalPtr goal = setup.hero->getGoal();
    const int before = stock(L"Money");
    // Read after make has run, as one row empties the load there and would otherwise not match the
    // 2 Money given above.
    const int carried = setup.hero->getResources().getAmount(id(L"Money"));

    item->start();
    if (dynamic_cast<CollectActionItem*>(item.get()) != nullptr) {
      EXPECT_EQ(goal->getState(), Goal::Working) << "at work once collecting starts";
    }
    // Starting may set states but must not move goods; all transfers belong to the update.
    EXPECT_EQ(setup.hero->getResources().getAmount(id(L"Money")), carried) << "nothing before the first update";
    item->update();
    EXPECT_FALSE(item->isRunning());

    EXPECT_EQ(setup.hero->getResources().getAmount(id(L"Money")), c.load);
    // A trip home walks off at once, in state 3; the unload trip carries in 4.
    EXPECT_EQ(setup.hero->getState(), c.trip == Home ? USTATE_MOVE : c.state);
    EXPECT_EQ(stock(L"Money") - before, c.stockGain);
    if (goal) {
      EXPECT_EQ(!setup.hero->getGoal(), c.goalEnds);
      // Ending a goal means both that the worker lets go of it and that the controller drops it
      // from its list. Either one alone would leave a goal without a worker or a worker on a dead
      // goal.
      EXPECT_EQ(std::count(level_.controller.getGoals().begin(), level_.controller.getGoals().end(), goal) == 0, c.goalEnds);
    }
    const ActionItemPtr homeward = setup.hero->getHomewardItem();
    // The steps are compared by kind and in order: 10 is the unloading and 16 the parking, as in
    // their records. Parking comes last, so goods are put down before the hero enters the base.
    switch (c.trip) {
      case None:
        EXPECT_FALSE(homeward);
        break;
      case Home:
        EXPECT_EQ(kindsOf(homeward), (std::vector<int>{4, 16}));
        break;
      case Unload:
        EXPECT_EQ(kindsOf(homeward), (std::vector<int>{4, 10, 16}));
        break;
    }
    if (setup.target) { EXPECT_EQ(setup.target->isDisappeared(), c.targetGone); }
    if (setup.watched) { EXPECT_EQ(setup.watched->isReserved(), c.watchedReserved); }
    std::vector<std::string> calls;
    // Walks only the items with keys above the remembered one, so runs and falls of earlier cases
    // are not counted again.
    for (auto it = level_.controller.getRunningItems().upper_bound(lastItem); it != level_.controller.getRunningItems().end(); ++it) {
      if (auto* run = dynamic_cast<ProduceActionItem*>(it->second.get())) {
        calls.push_back("produces " + Engine::toNarrow(run->getUnit()->getTypeName()));
      } else if (auto* composite = dynamic_cast<BaseActionsItem*>(it->second.get())) {
        // A fall is a step inside a composite and not a running item of its own, so it has to be
        // looked up in the queue. Other composites, such as the trip home, add nothing here.
        for (const ActionItemPtr& step : composite->getQueue()) {
          if (auto* fall = dynamic_cast<FallActionItem*>(step.get())) {
            calls.push_back("falls " + Engine::toNarrow(fall->getUnit()->getTypeName()));
          }
        }
      }
    }
    EXPECT_EQ(calls, c.calls);
    level_.controller.releaseAll({setup.hero});
  }
}

// When the delivery meets the last aim, the level's end is pending and no trip home may be
// started. Tried with and without a goal, since both ways lead to the trip home otherwise.
TEST_F(TransferItemsTest, DeliveryThatWinsTheLevelSendsNobodyOn) {
  for (const bool withGoal : {true, false}) {
    SCOPED_TRACE(withGoal ? "with its goal" : "without its goal");
    const UnitPtr hero = level_.add(L"hero", 0, cPoint(5, 5));
    const UnitPtr cow = level_.add(L"Cow", 0, cPoint(5, 5));
    hero->attachUnit(cow);
    const UnitPtr hospital = level_.add(L"Hospital", 0, cPoint(12, 9));
    // The cow is the level's last aim.
    for (const auto& entry : level_.game.getUnitsByType()) entry.second->setTargetType(0);
    cow->setTargetType(3);
    // The aims are collected from the units' target types, so this has to come after both changes
    // above.
    level_.game.buildAims();
    if (withGoal) giveGoal(hero, hospital);

    auto item = boost::make_shared<DeliverAnimalActionItem>(hero, hospital);
    item->start();
    item->update();
    EXPECT_TRUE(cow->isCompleted());
    // The cow counts as completed and also leaves the level, so the aim must be credited even
    // though its unit is gone.
    EXPECT_TRUE(cow->isDisappeared());
    EXPECT_TRUE(level_.game.isFinishPending());
    EXPECT_FALSE(hero->getGoal());
    EXPECT_FALSE(hero->getHomewardItem()) << "the finish takes over";
    level_.controller.releaseAll({hero});
  }
}

// A wait sets its state at start, holds it while time adds up, and puts the unit back to idle on
// the update that reaches the duration.
TEST_F(TransferItemsTest, WaitHoldsItsStateUntilTheDurationExactly) {
  const UnitPtr pile = level_.add(L"Pile", 0, cPoint(8, 5));
  const struct {
    const char* name;
    UnitPtr unit;
    float duration;
    // One entry longer than elapsed, because the first is the state right after start. After
    // update number step the loop reads states[step + 1]. Empty for the row without a unit.
    std::vector<eUnitState> states;  // the unit's state after start and each update
    // Elapsed stops at the duration: with 2.5 s and steps of 1 s the third update gives 2.5 and
    // not 3. The number of entries is also the number of updates the wait lasts.
    std::vector<float> elapsed;      // after each update
  } cases[] = {
      {"2.5 s of state 8 in steps of 1 s", pile, 2.5f, {USTATE_HIDDEN, USTATE_HIDDEN, USTATE_HIDDEN, USTATE_IDLE},
       {1.0f, 2.0f, 2.5f}},
      {"duration 0 ends on the first update", pile, 0.0f, {USTATE_HIDDEN, USTATE_IDLE}, {0.0f}},
      {"no unit only counts time", UnitPtr(), 2.0f, {}, {1.0f, 2.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one pile, so each has to begin from idle.
    pile->setState(USTATE_IDLE);
    auto item = boost::make_shared<WaitActionItem>(c.unit, USTATE_HIDDEN, c.duration);
    item->start();
    if (c.unit) { EXPECT_EQ(pile->getState(), c.states[0]); }
    for (size_t step = 0; step < c.elapsed.size(); ++step) {
      ASSERT_TRUE(item->isRunning()) << "update " << step;
      // Before each counted step the item is updated once while paused. Elapsed must stay at the
      // previous value, and the paused time must not be made up for after resume.
      item->pause();
      item->update();
      EXPECT_FLOAT_EQ(item->getElapsed(), step == 0 ? 0.0f : c.elapsed[step - 1]) << "paused: no time";
      item->resume();
      item->update();
      EXPECT_FLOAT_EQ(item->getElapsed(), c.elapsed[step]);
      if (c.unit) { EXPECT_EQ(pile->getState(), c.states[step + 1]); }
    }
    EXPECT_FALSE(item->isRunning());
    // For the row without a unit this shows that the pile was left alone.
    EXPECT_EQ(pile->getState(), USTATE_IDLE);
  }
}

// Two orders can lead to the same pile, one for the pile itself and one for the mill that made it.
// Whoever comes second must get nothing, and its goal must still end.
TEST_F(TransferItemsTest, CollectingAPileAnotherHeroTookGivesNothingAndEndsTheGoal) {
  // The mill's order collects the pile after the pile's own order took it.
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(9, 7));
  const UnitPtr taken = pile(cPoint(9, 8), 4, mill);
  const UnitPtr first = level_.add(L"hero", 0, cPoint(9, 9));
  const UnitPtr second = level_.add(L"hero", 0, cPoint(8, 8));
  giveGoal(first, taken);
  // The second hero's goal is on the mill and not on the pile, so removing goals on the pile would
  // not remove this one; it has to be ended by the second collect.
  const GoalPtr late = giveGoal(second, mill);
  auto collect = boost::make_shared<CollectActionItem>(first, taken, UnitPtr());
  collect->start();
  collect->update();
  ASSERT_TRUE(taken->isDisappeared());
  // The level starts with 100 Money in stock and the pile holds 4.
  ASSERT_EQ(stock(L"Money"), 104);
  // Set only after the first collect, so no copy has fallen yet. A second collect that did not
  // notice the pile was gone would now drop one.
  taken->setFallingDelay(5.0f);
  const size_t fallingBefore = test::fallingUnits(level_.controller).size();

  auto again = boost::make_shared<CollectActionItem>(second, taken, UnitPtr());
  again->start();
  again->update();
  EXPECT_EQ(stock(L"Money"), 104) << "credited once";
  // The hero began without goods, so any Money here would have come from the pile taken before.
  EXPECT_EQ(second->getResources().getAmount(id(L"Money")), 0);
  EXPECT_EQ(test::fallingUnits(level_.controller).size(), fallingBefore) << "no second copy falls";
  EXPECT_FALSE(second->getGoal());
  EXPECT_EQ(std::count(level_.controller.getGoals().begin(), level_.controller.getGoals().end(), late), 0);
  EXPECT_FALSE(again->isRunning());
  level_.controller.releaseAll({first, second});
}

// The plant goes while a hero is on the way with its goods. The supply must then start no run and
// credit no product, but still empty the hero's hands and end its goal.
TEST_F(TransferItemsTest, SupplyingAPlantThatLeftTheLevelStartsNoProduction) {
  const UnitPtr plant = level_.add(L"Plant", 1, cPoint(9, 7));
  const UnitPtr product = pile(cPoint(9, 8), 1, plant);
  const UnitPtr hero = level_.add(L"hero", 0, cPoint(8, 8));
  hero->getResources() += set(6, 0);
  // Work already begun (a quake takes the plant): the goal stays to be ended.
  giveGoal(hero, plant)->setState(Goal::Working);
  // Takes the attached product out of the level too, which the last checks rely on: there is
  // nothing left to collect.
  plant->disappear();
  auto supply = boost::make_shared<SupplyPlantActionItem>(hero, plant);
  supply->start();
  supply->update();
  for (const auto& running : level_.controller.getRunningItems()) {
    EXPECT_FALSE(dynamic_cast<ProduceActionItem*>(running.second.get())) << "no run of a plant that is gone";
  }
  // Still the starting amount: neither the product's 1 Money nor the 6 the hero brought reach the
  // stock.
  EXPECT_EQ(stock(L"Money"), 100) << "its product went with it";
  EXPECT_TRUE(hero->getResources().isEmpty());
  EXPECT_FALSE(hero->getGoal());
  EXPECT_TRUE(product->isDisappeared());
  level_.controller.releaseAll({hero});
}

// Compares each item's record byte by byte, then reads it back and writes it again. The items are
// not started, so both flags in the header are 0.
TEST(TransferItemRecords, FieldsInOrderAndReadBack) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(4, 4));
  const UnitPtr mill = rig.add(L"Mill", cPoint(6, 6));
  // The same numbering in both directions: ids gives each unit its number for writing, and units
  // holds it at that place for reading. The two must agree or the items come back with other
  // units.
  const ActionItem::UnitIds ids = {{rig.base, 0}, {hero, 1}, {mill, 2}};
  const ActionItem::Units units = {rig.base, hero, mill};
  cGameResources goods;
  // One resource with id 1 and amount 7. In the load record the worker's number is followed by the
  // count of entries, 1, then the id and the amount.
  goods.insert(1, 7);
  const std::vector<uint8_t> header = {0, 0, 0, 0, 0};  // kind's upper bytes, running, paused
  // Puts the kind's lowest byte before the shared header, so it works for kinds up to 255. The
  // fields follow as given.
  auto bytes = [&](int kind, std::vector<uint8_t> fields) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(kind)};
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
  };
  // Its record holds the unit, elapsed 0, the duration 2.5 as a float, and then the state, 8.
  auto wait = boost::make_shared<WaitActionItem>(mill, USTATE_HIDDEN, 2.5f);
  const struct {
    const char* name;
    ActionItemPtr item;
    // The record ends after worker and target. The base given to the collect item as its third
    // unit has no place in it.
    std::vector<uint8_t> record;
  } cases[] = {
      {"collect", boost::make_shared<CollectActionItem>(hero, mill, rig.base), bytes(7, {1, 0, 0, 0, 2, 0, 0, 0})},
      {"load", boost::make_shared<LoadActionItem>(hero, goods),
       bytes(8, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0})},
      {"unload", boost::make_shared<UnloadActionItem>(hero), bytes(10, {1, 0, 0, 0})},
      {"supply", boost::make_shared<SupplyPlantActionItem>(hero, mill), bytes(11, {1, 0, 0, 0, 2, 0, 0, 0})},
      {"deliver", boost::make_shared<DeliverAnimalActionItem>(hero, mill), bytes(22, {1, 0, 0, 0, 2, 0, 0, 0})},
      {"wait", wait, bytes(13, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x40, 8, 0, 0, 0})},
      {"wait without a unit", boost::make_shared<WaitActionItem>(UnitPtr(), USTATE_IDLE, 0.0f),
       bytes(13, {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> record = test::recordOf(*c.item, ids);
    EXPECT_EQ(record, c.record);
    const ActionItemPtr again = test::readRecord(record, units);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getKindId(), c.item->getKindId());
    // Writing the read item again compares all recorded fields at once, without a getter for each
    // kind of item.
    EXPECT_EQ(test::recordOf(*again, ids), record);
  }

  // The set-state item comes only from a save: state first, then its unit.
  const std::vector<uint8_t> setState = bytes(15, {3, 0, 0, 0, 2, 0, 0, 0});
  // No item of this kind is made directly in the test, so the record is the starting point: state
  // 3, which is USTATE_MOVE, and then unit 2, the mill.
  const auto read = boost::dynamic_pointer_cast<SetStateActionItem>(test::readRecord(setState, units));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getUnit(), mill);
  EXPECT_EQ(read->getState(), USTATE_MOVE);
  EXPECT_EQ(test::recordOf(*read, ids), setState);
  read->start();
  // Running the item shows that the fields read back are also used: the mill takes the recorded
  // state and the item is done after one update.
  read->update();
  EXPECT_EQ(mill->getState(), USTATE_MOVE);
  EXPECT_FALSE(read->isRunning());
}

// Each record has a valid header and one bad field, so it is the field that must be refused. The
// error has to be cSaveFormatError, not some other failure.
TEST(TransferItemRecords, RefusesWhatTheGameNeverWrites) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(4, 4));
  // Only the numbers 0 and 1 exist here, so the row that names unit 9 points past the end of the
  // list.
  const ActionItem::Units units = {rig.base, hero};
  auto bytes = [](int kind, std::vector<uint8_t> fields) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(kind), 0, 0, 0, 0, 0};
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
  };
  const struct {
    const char* name;
    // The load row announces 65535 entries with only four bytes left, so the count has to be
    // checked against what remains. The states 17 and -1 lie outside the range that is accepted.
    std::vector<uint8_t> record;
  } cases[] = {
      {"supply of a unit not read", bytes(11, {1, 0, 0, 0, 9, 0, 0, 0})},
      {"deliver cut short", bytes(22, {1, 0, 0, 0})},
      {"load with more goods than bytes", bytes(8, {1, 0, 0, 0, 0xff, 0xff, 0, 0, 1, 0, 0, 0})},
      {"wait with a time that is not a number", bytes(13, {1, 0, 0, 0, 0, 0, 0xc0, 0x7f, 0, 0, 0, 0, 8, 0, 0, 0})},
      {"wait with an endless duration", bytes(13, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x7f, 8, 0, 0, 0})},
      {"wait in state 17", bytes(13, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 17, 0, 0, 0})},
      {"set-state to state -1", bytes(15, {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(test::readRecord(c.record, units), cSaveFormatError);
  }  // A unit that had left the level (-1) is read, and counted for the level's
  // reader to drop the item.
  for (const auto& record : {bytes(7, {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}), bytes(15, {3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})}) {
    // A fresh list for each record, as the lost count is kept in the list and would otherwise
    // reach 2 on the second pass.
    const ActionItem::Units read = {rig.base, hero};
    EXPECT_NO_THROW(test::readRecord(record, read));
    // Exactly one unit in each record is lost: the worker of the collect item, then the unit of
    // the set-state item. The other number, 1, is still found.
    EXPECT_EQ(read.lostCount(), 1u);
  }
}
