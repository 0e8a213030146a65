// GameController: clicks becoming waiting goals (limit, verdicts, attach types,
// ticks, upgrades, the tutorial gate), their withdrawal and the level start.
#include "game/behaviour/GameController.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/ReleaseTargetActionItem.h"
#include "game/behaviour/ReserveTargetActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "game/model/TutorialTip.h"
#include "engine/core/String.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/TutorTipView.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "support/game/ControllerLevel.h"
#include "support/game/ModalTips.h"
#include "support/game/GameControllerAccess.h"

namespace {

using GoalPtr = boost::shared_ptr<Goal>;

class GameControllerOrdersTest : public ::testing::Test {
protected:
  // Raises the view's own signal, so the order has to come through the controller's connection to
  // the view. The upgrade helper below calls the controller's handler directly instead.
  void click(const UnitPtr& unit) { unit->getView()->clickSignal(unit->getView()); }
  void upgradeClick(const UnitPtr& unit) { level_.controller.onUpgradeClicked(unit->getView()); }
  // New orders are appended, so the newest is at the back. The empty check matters because back()
  // on an empty list is undefined; callers get a null pointer instead.
  GoalPtr lastGoal() { return level_.controller.getGoals().empty() ? GoalPtr() : level_.controller.getGoals().back(); }
  test::ControllerLevel level_;
};

} // namespace

TEST_F(GameControllerOrdersTest, WaitingGoalLimitCountsOnlyWaitingGoals) {
  const struct {
    int limit, baseLevel, accepted;
  } cases[] = {{1, 0, 1}, {1, 1, 2}, {2, 2, 6}};
  // The number accepted is the limit times one more than the base level: 1 * 1 = 1, 1 * 2 = 2 and
  // 2 * 3 = 6. Eight orders per row go past each of these.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit * 10 + c.baseLevel);
    GameControllerAccess::goals(level_.controller).clear();
    level_.rig.config.GoalsListLimit = c.limit;
    level_.base->setLevel(c.baseLevel, USTATE_IDLE, true);
    // Read anew in each row, because the stock is not refilled between rows. In the last row six
    // orders at 2 take 12, and the two dropped ones take nothing.
    const int before = level_.money();
    level_.problems.clear();
    for (int i = 0; i < 8; ++i) level_.controller.enqueueGoal(level_.add(L"Fence", 0, cPoint(4 + i, 6)), level_.money(2), false);
    EXPECT_EQ(level_.controller.countWaitingGoals(), c.accepted);
    EXPECT_EQ(level_.money(), before - 2 * c.accepted) << "a dropped order costs nothing";
    // Builds a list of equal strings, one per dropped order: seven in the first row, two in the
    // last. Verdict 2 is the one a click gets when no hero can take it.
    EXPECT_EQ(level_.problems, std::vector<std::string>(8 - c.accepted, "unit 2 Fence"))
        << "each dropped order is answered as a click no hero can take";
  }
  // Given to a hero, the goal no longer counts.
  GameControllerAccess::goals(level_.controller).clear();
  level_.base->setLevel(0, USTATE_IDLE, true);
  level_.rig.config.GoalsListLimit = 1;
  // With no hero in the level this order stays waiting and fills the limit of 1, so the next one
  // is dropped and its fence must not be left reserved.
  level_.controller.enqueueGoal(level_.add(L"Fence", 0, cPoint(4, 8)), level_.money(2), false);
  const UnitPtr second = level_.add(L"Fence", 0, cPoint(5, 8));
  level_.controller.enqueueGoal(second, level_.money(2), false);
  EXPECT_EQ(level_.controller.getGoals().size(), 1u);
  EXPECT_FALSE(second->isReserved());
  // A hero arriving takes the waiting goal at once, without an update. The goal stays in the list
  // but leaves the waiting count, which makes room for the order refused just before.
  level_.parkedHero();
  EXPECT_EQ(level_.controller.getGoals().front()->getState(), Goal::Assigned);
  level_.controller.enqueueGoal(second, level_.money(2), false);
  EXPECT_EQ(level_.controller.getGoals().size(), 2u);
}

// Each case on a level of its own (one level at a time).
TEST(GameControllerClicks, UnitClickByKindAndVerdict) {
  // Each row's prepare runs after the unit and its tips exist and before the click. Verdicts read
  // as "unit", the number and the type name: 1 for no path, 3 for not enough, 4 for reserved. An
  // empty tooltip with ordered false means that the click is ignored without an answer.
  const struct {
    const char* name;
    const wchar_t* type;
    int level;
    std::function<void(test::ControllerLevel&, const UnitPtr&)> prepare;
    bool ordered;
    std::string tooltip;  // the verdict signalled, "" for none
    int tipShown;         // event type of the tip offered and shown, 0 none
    bool arrow;
  } cases[] = {
      {"road, no free hero", L"Road", 0, nullptr, true, "", 0, false},
      {"no path", L"Road", 0, [](test::ControllerLevel& l, const UnitPtr&) { l.wall(10); }, false,
       "unit 1 Road", 3, true},
      // The road across the wall is ordered already: no tip to open the way.
      {"no path, the unit in the way ordered", L"Road", 0,
       [](test::ControllerLevel& l, const UnitPtr&) {
         // Closes column 10, between the base and the unit at column 14, so the click fails for
         // want of a path just as in the row above.
         l.wall(10);
         // The field as drawn, where the straight way from the base runs.
         l.game.getLayoutGrid().setRectFlags(cPoint(0, 0), cPoint(20, 12), 0);
         // The road in the way covers the whole of column 10, cells keyed as x * 1000 + y, so (10,
         // 5) has the key 10005. Its reservation of -1 is the one a waiting order sets, which is
         // how it counts as ordered already.
         const UnitPtr crossing = l.add(L"Road", 0, cPoint(10, 5));
         auto cells = boost::make_shared<std::map<int, cPoint>>();
         for (int y = 0; y <= 12; ++y) (*cells)[10 * 1000 + y] = cPoint(10, y);
         crossing->setFreeCells(cells);
         crossing->reserve(-1);
         // The way starts on the base's own cell, which stands in nobody's way.
         auto own = boost::make_shared<std::map<int, cPoint>>();
         (*own)[l.base->getCell().x * 1000 + l.base->getCell().y] = l.base->getCell();
         l.base->setFreeCells(own);
       },
       false, "unit 1 Road", 0, true},
      {"not enough", L"Road", 0,
       [](test::ControllerLevel& l, const UnitPtr&) { l.game.getStock() = l.money(100); }, false,
       "unit 3 Road", 2, false},
      {"reserved", L"Road", 0, [](test::ControllerLevel&, const UnitPtr& u) { u->reserve(4); }, false,
       "unit 4 Road", 0, false},
      {"flood barrier", L"BarrierFlood", 0, nullptr, false, "", 0, false},
      {"built mill with nothing attached", L"Mill", 1, nullptr, false, "", 0, false},
      {"burning built mill", L"Mill", 1,
       [](test::ControllerLevel&, const UnitPtr& u) {
         // Both the flag and the state are set. They turn the click on a built mill, ignored in
         // the row above, into an order.
         u->setBurning(true);
         u->setState(USTATE_FIRE_IDLE);
       },
       true, "", 0, false},
      {"animal without bring-to type", L"Goat", 0, nullptr, true, "", 0, false},
      {"finished level", L"Road", 0,
       [](test::ControllerLevel& l, const UnitPtr&) {
         l.game.buildAims();
         l.game.updateAims();
       },
       false, "", 0, false},
      {"animal in a finished level", L"Goat", 0,
       [](test::ControllerLevel& l, const UnitPtr&) {
         // The same preparation as for the road above, yet the animal is still ordered: a finished
         // level closes clicks by the kind of unit, not for all units.
         l.game.buildAims();
         l.game.updateAims();
       },
       true, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The level is declared before the tips, so at the end of each pass the tips are destroyed
    // first and the level after them, before the next row builds its own.
    test::ControllerLevel level;
    test::ModalTips tips;
    level.rig.config.GoalsListLimit = 100;
    // Each row clicks just once, so the number is set to 1 for a tip to come up on that click.
    level.rig.config.TutorialClicksNumber = 1;
    const UnitPtr unit = level.add(c.type, c.level, cPoint(14, 5));
    // Both tips hang on the unit in every row, so a row with tipShown 0 shows that no tip is
    // offered although two are at hand.
    for (int eventType : {2, 3}) {
      auto tip = std::make_unique<TutorialTip>(unit);
      tip->eventType = eventType;
      tip->tipType = 1;  // the modal screen
      unit->getTutorialTips().push_back(std::move(tip));
    }
    if (c.prepare) c.prepare(level, unit);
    // Taken after prepare, because a row may replace the stock.
    const int before = level.money();
    level.problems.clear();
    unit->getView()->clickSignal(unit->getView());
    const GoalPtr goal = level.controller.getGoals().empty() ? GoalPtr() : level.controller.getGoals().back();
    EXPECT_EQ(static_cast<bool>(goal), c.ordered);
    std::vector<std::string> expected;
    if (!c.tooltip.empty()) expected.push_back(c.tooltip);
    EXPECT_EQ(level.problems, expected);
    EXPECT_EQ(tips.isUp(), c.tipShown != 0);
    tips.close();
    EXPECT_EQ(level.game.getObstacleArrow()->getVisibleFlag(), c.arrow);
    // A refused click must leave the money alone. The checks after this block read the goal and
    // would dereference a null pointer, hence the early continue.
    if (!goal) {
      EXPECT_EQ(level.money(), before);
      continue;
    }
    EXPECT_EQ(goal->getTarget(), unit);
    EXPECT_EQ(goal->getState(), Goal::Waiting);
    EXPECT_TRUE(unit->isReserved());
    // A reservation of -1 marks a unit whose order still waits for a hero; the tick is shown on it
    // at the same time.
    EXPECT_EQ(unit->getReservation(), -1);
    EXPECT_TRUE(level.tickShown(unit));
    EXPECT_FALSE(goal->getUpgrade());
    EXPECT_EQ(before - level.money(), goal->getCost().getAmount(level.rig.config.getResourceNames().getId(L"Money")));
  }
}

// Fire and damage go before the type's own tool: a burning fence asks for the hose instead of its
// saw, and a damaged road for the wrench although its type names none. A mill gets the wrench for
// an upgrade at level 1 but the saw when built from level 0.
TEST_F(GameControllerOrdersTest, AttachTypeFollowsTheWork) {
  const struct {
    const char* name;
    const wchar_t* type;
    int level;
    bool upgrade;
    std::function<void(const UnitPtr&)> prepare;
    const wchar_t* tool;  // null: none
  } cases[] = {
      {"the type's own", L"Fence", 0, false, nullptr, L"Saw"},
      {"none named", L"Road", 0, false, nullptr, nullptr},
      {"burning", L"Fence", 0, false, [](const UnitPtr& u) { u->setBurning(true); }, L"Hose"},
      {"damaged", L"Road", 0, false, [](const UnitPtr& u) { u->setDamaged(true); }, L"Wrench"},
      {"mill upgrade above level 0", L"Mill", 1, true, nullptr, L"Wrench"},
      {"mill built from level 0", L"Mill", 0, false, nullptr, L"Saw"},
  };
  // The goals of all rows stay in the list. Under a low limit a later order would be dropped and
  // lastGoal() would return the goal of an earlier row.
  level_.rig.config.GoalsListLimit = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr unit = level_.add(c.type, c.level, cPoint(9, 9));
    if (c.prepare) c.prepare(unit);
    level_.controller.enqueueGoal(unit, cGameResources(), c.upgrade);
    // An order that needs no tool carries -1 as its attach type, the null in the table.
    EXPECT_EQ(lastGoal()->getAttachType(), c.tool ? level_.typeId(c.tool) : -1);
    EXPECT_EQ(lastGoal()->getUpgrade(), c.upgrade);
  }
}

TEST_F(GameControllerOrdersTest, MillOrdersTickTheProduceInstead) {
  level_.rig.config.GoalsListLimit = 100;
  // A level 0 mill has no produce to mark, so the tick goes on the mill itself.
  const UnitPtr empty = level_.add(L"Mill", 0, cPoint(9, 9));
  level_.controller.enqueueGoal(empty, cGameResources(), false);
  EXPECT_TRUE(level_.tickShown(empty));

  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(12, 9));
  // Both piles are attached to the built mill, and its order marks each of them while the mill
  // stays unmarked. The order also asks for no tool, unlike the level 0 mill with its saw.
  const UnitPtr piles[] = {level_.add(L"Pile", 0, cPoint(12, 9)), level_.add(L"Pile", 0, cPoint(12, 9))};
  for (const UnitPtr& pile : piles) mill->attachUnit(pile);
  level_.controller.enqueueGoal(mill, cGameResources(), false);
  EXPECT_FALSE(level_.tickShown(mill));
  for (const UnitPtr& pile : piles) EXPECT_TRUE(level_.tickShown(pile));
  EXPECT_EQ(lastGoal()->getAttachType(), -1);

  // Withdrawn, the ticks and reservations go from the piles as well.
  piles[0]->reserve(-1);
  // The first pile holds the code of a waiting order and the second was given none here; clearing
  // the list has to leave both unreserved and unmarked.
  level_.controller.clearGoalsList();
  for (const UnitPtr& pile : piles) {
    EXPECT_FALSE(level_.tickShown(pile));
    EXPECT_FALSE(pile->isReserved());
  }
  EXPECT_FALSE(level_.tickShown(empty));
}

TEST_F(GameControllerOrdersTest, UpgradeClickOrdersMillsAndPlants) {
  const struct {
    const char* name;
    const wchar_t* type;
    std::function<void(const UnitPtr&)> prepare;
    int problem;  // -1: ordered
  } cases[] = {
      {"mill", L"Mill", nullptr, -1},
      {"producing mill", L"Mill", [](const UnitPtr& u) { u->setState(USTATE_PRODUCE); }, -1},
      {"plant reserved for its supply", L"Plant", [](const UnitPtr& u) { u->reserve(2); }, -1},
      {"plant reserved otherwise", L"Plant", [](const UnitPtr& u) { u->reserve(4); }, 4},
      {"mill at work", L"Mill", [](const UnitPtr& u) { u->setState(USTATE_UPGRADE); }, 5},
      {"mill at its top level", L"Mill", [](const UnitPtr& u) { u->setLevel(2, USTATE_IDLE, true); }, 7},
  };
  // The verdicts here are 4 for reserved, 5 for at work and 7 for the top level. A producing mill
  // may still be ordered, and a plant passes with reservation 2 but not with 4.
  level_.rig.config.GoalsListLimit = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr unit = level_.add(c.type, 1, cPoint(9, 9));
    if (c.prepare) c.prepare(unit);
    level_.problems.clear();
    // Accepted goals add up over the rows, so each row compares with the count just before its own
    // click.
    const size_t before = level_.controller.getGoals().size();
    upgradeClick(unit);
    if (c.problem >= 0) {
      EXPECT_EQ(level_.controller.getGoals().size(), before);
      EXPECT_EQ(level_.problems,
                std::vector<std::string>{"upgrade " + std::to_string(c.problem) + " " +
                                         Engine::toNarrow(unit->getTypeName())});
      EXPECT_FALSE(unit->getView()->hasInactiveLook());
      continue;
    }
    ASSERT_EQ(level_.controller.getGoals().size(), before + 1);
    EXPECT_TRUE(lastGoal()->getUpgrade());
    const int money = level_.rig.config.getResourceNames().getId(L"Money");
    // The price is what the unit's current upgrade takes in. The check that follows, for more than
    // 0, keeps the comparison from passing with zero on both sides.
    EXPECT_EQ(lastGoal()->getCost().getAmount(money), unit->getCurrentUpgrade()->UpIn.getAmount(money));
    EXPECT_GT(lastGoal()->getCost().getAmount(money), 0);
    // The unit looks inactive but its view stays enabled, so it can still receive clicks while its
    // order is in the list.
    EXPECT_TRUE(unit->getView()->hasInactiveLook());
    EXPECT_TRUE(unit->getView()->getEnabledFlag());
  }

  // Withdrawn, the order gives the unit its look back: it stays clickable.
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(11, 9));
  upgradeClick(mill);
  ASSERT_TRUE(mill->getView()->hasInactiveLook());
  level_.controller.clearGoalsList();
  EXPECT_FALSE(mill->getView()->hasInactiveLook());

  // An order beyond the limit is dropped, leaves the look alone and is
  // answered as an upgrade no hero can take.
  level_.rig.config.GoalsListLimit = 0;
  level_.problems.clear();
  upgradeClick(mill);
  EXPECT_TRUE(level_.controller.getGoals().empty());
  EXPECT_FALSE(mill->getView()->hasInactiveLook());
  // The list was emptied above, so with a limit of 0 it stays empty. Verdict 2 is the same as for
  // a dropped unit order, only with "upgrade" in front.
  EXPECT_EQ(level_.problems, std::vector<std::string>{"upgrade 2 Mill"});
}

TEST_F(GameControllerOrdersTest, BaseUpgradesItselfAtOnce) {
  level_.problems.clear();
  upgradeClick(level_.base);
  // The stock of 100 falls by 10 within the click itself, before any update. The base makes no
  // goal, since no hero is needed, and signals verdict 0 for the accepted upgrade.
  EXPECT_EQ(level_.money(), 90);
  EXPECT_TRUE(level_.controller.getGoals().empty());
  EXPECT_EQ(level_.problems, std::vector<std::string>{"upgrade 0 Base"});
  ASSERT_EQ(level_.controller.getRunningItems().size(), 1u);
  auto& composite = dynamic_cast<BaseActionsItem&>(*level_.controller.getRunningItems().begin()->second);
  EXPECT_TRUE(composite.isRunning());
  // The order of the three steps matters: the base is reserved before its upgrade begins and
  // released only after it ends, so that it counts as taken for the whole time between.
  ASSERT_EQ(composite.getQueue().size(), 3u);
  const auto* reserve = dynamic_cast<ReserveTargetActionItem*>(composite.getQueue()[0].get());
  ASSERT_NE(reserve, nullptr);
  EXPECT_EQ(reserve->getTarget(), level_.base);
  EXPECT_EQ(reserve->getCode(), 1);
  auto upgrade = boost::dynamic_pointer_cast<UpgradeActionItem>(composite.getQueue()[1]);
  ASSERT_NE(upgrade, nullptr);
  EXPECT_EQ(upgrade->getTarget(), level_.base);
  EXPECT_EQ(upgrade->getWorker(), nullptr) << "no worker, no tool";
  EXPECT_EQ(upgrade->getAttachment(), nullptr);
  // Set before the upgrade step starts and long enough that the updates below do not run it out;
  // finish() ends it by hand.
  level_.base->getCurrentUpgrade()->UpgradeTime = 100.0f;
  const auto* release = dynamic_cast<ReleaseTargetActionItem*>(composite.getQueue()[2].get());
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(release->getTarget(), level_.base);
  // The base stays reserved with code 1 while it upgrades, and no longer after.
  level_.controller.update();
  // Two updates bring the composite past its reserving step and into the upgrade, which is checked
  // as running below.
  level_.controller.update();
  EXPECT_TRUE(level_.base->isReserved());
  EXPECT_EQ(level_.base->getReservation(), 1);
  EXPECT_TRUE(upgrade->isRunning());
  upgrade->finish();
  EXPECT_EQ(level_.base->getLevel(), 1);
  level_.controller.update();
  // After the upgrade has finished, two more updates let the release step run and the composite
  // leave the running items.
  level_.controller.update();
  EXPECT_FALSE(level_.base->isReserved());
  EXPECT_TRUE(level_.controller.getRunningItems().empty());

  // Short of money, or busy: the verdict goes to the tooltips, nothing is spent.
  level_.problems.clear();
  level_.game.getStock() = level_.money(5);
  upgradeClick(level_.base);
  // Raised to 50 so that money cannot be the reason for the second refusal; the busy state alone
  // gives verdict 5, where the first click got 3.
  level_.game.getStock() = level_.money(50);
  level_.base->setState(USTATE_UPGRADE);
  upgradeClick(level_.base);
  EXPECT_EQ(level_.problems,
            (std::vector<std::string>{"upgrade 3 Base", "upgrade 5 Base"}));
  EXPECT_EQ(level_.money(), 50);
  EXPECT_TRUE(level_.controller.getRunningItems().empty()) << "no upgrade started";
}

TEST_F(GameControllerOrdersTest, TutorialPointerTipGatesClicks) {
  level_.rig.config.GoalsListLimit = 100;
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(9, 9));
  const UnitPtr other = level_.add(L"Mill", 1, cPoint(12, 9));
  const UnitPtr road = level_.add(L"Road", 0, cPoint(14, 9));
  const UnitPtr otherRoad = level_.add(L"Road", 0, cPoint(15, 9));
  cTutorial& tutorial = cTutorial::instance();
  // The raw pointer is taken before the move, since the unique_ptr is empty afterwards and the
  // unit owns the tip. A failed ASSERT inside the lambda leaves only the lambda, not the test.
  const auto pointAt = [&tutorial](const UnitPtr& unit, int eventType) {
    auto tip = std::make_unique<TutorialTip>(unit);
    tip->tipType = 2;
    tip->eventType = eventType;
    tip->text = L"here";
    TutorialTip* shown = tip.get();
    unit->getTutorialTips().push_back(std::move(tip));
    ASSERT_TRUE(tutorial.showTip(shown));
  };
  // A click the tip holds back is seen: the obstacle arrow points where the
  // tip does, at what is to be clicked instead.
  cArrowHint* arrow = level_.game.getObstacleArrow();
  // The arrow is hidden first, so if it is visible afterwards this click put it up and not an
  // earlier one. Its anchor must be the point the tip shows.
  const auto heldBack = [&](const std::function<void()>& what) {
    arrow->hide();
    what();
    EXPECT_TRUE(arrow->getVisibleFlag());
    EXPECT_EQ(arrow->getAnchor(), tutorial.getTipView().getPoint());
  };
  // Blocking: the tip points at the mill's upgrade button.
  pointAt(mill, 4);
  // Event type 4 lets through just the upgrade of the tip's own mill. An ordinary click elsewhere,
  // an ordinary click on that same mill and an upgrade of another mill are all held back.
  heldBack([&] { click(road); });
  heldBack([&] { click(mill); });
  heldBack([&] { upgradeClick(other); });
  EXPECT_TRUE(level_.controller.getGoals().empty());
  EXPECT_EQ(tutorial.getTipUnit(), mill) << "still up";
  // One click does both things: it takes the tip down and places the order that the tip was asking
  // for.
  upgradeClick(mill);
  EXPECT_FALSE(tutorial.getTipUnit());
  ASSERT_EQ(level_.controller.getGoals().size(), 1u);
  EXPECT_EQ(lastGoal()->getTarget(), mill);

  // Not blocking: only a click on the tip's own unit goes on, and hides it.
  pointAt(road, 1);
  // Event type 1 holds back ordinary clicks on other units but no upgrades, so the list grows from
  // one goal to two while the tip stays up.
  upgradeClick(other);
  EXPECT_EQ(level_.controller.getGoals().size(), 2u) << "upgrade clicks pass a tip that does not block";
  EXPECT_EQ(tutorial.getTipUnit(), road);
  heldBack([&] { click(otherRoad); });
  EXPECT_EQ(level_.controller.getGoals().size(), 2u);
  // The click on the unit the tip points at hides the tip and goes on to become an order, the
  // third goal.
  click(road);
  EXPECT_FALSE(tutorial.getTipUnit());
  EXPECT_EQ(lastGoal()->getTarget(), road);
}

// Under a pointer tip that does not block, an upgrade click that cannot make an
// order answers as every click the tip holds back does: the obstacle arrow where
// the tip points, and no reason of its own drawn over the field and the tip.
TEST_F(GameControllerOrdersTest, RefusedUpgradeUnderAPointerTipShowsWhereTheTipPoints) {
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(9, 9));
  const UnitPtr road = level_.add(L"Road", 0, cPoint(14, 9));
  const struct {
    const char* name;
    UnitPtr unit;
    std::function<void()> prepare;
  } cases[] = {
      {"base short of money", level_.base, [this] { level_.game.getStock() = level_.money(5); }},
      {"base busy", level_.base,
       [this] {
         // The row before left the stock at 5, so it is filled up again; the refusal then comes
         // from the busy state and not from a lack of money.
         level_.game.getStock() = level_.money(50);
         level_.base->setState(USTATE_UPGRADE);
       }},
      {"mill short of money", mill, [this] { level_.game.getStock() = level_.money(1); }},
      {"mill reserved", mill,
       [this, mill] {
         // Filled up after the row that left 1, so that the reservation is the sole reason for the
         // refusal.
         level_.game.getStock() = level_.money(50);
         mill->reserve(4);
       }},
  };
  cTutorial& tutorial = cTutorial::instance();
  // Here the test keeps the tip itself and the tutorial gets a raw pointer, so the tip has to be
  // hidden before this variable goes out of scope.
  auto tip = std::make_unique<TutorialTip>(road);
  tip->tipType = 2;
  tip->eventType = 5;
  tip->text = L"here";
  ASSERT_TRUE(tutorial.showTip(tip.get()));
  cArrowHint* arrow = level_.game.getObstacleArrow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the base's busy state and the mill's reservation from earlier rows, so each row has
    // one cause of refusal. The stock needs no reset here, as every row sets its own.
    level_.base->setState(USTATE_IDLE);
    mill->clearReservation();
    c.prepare();
    level_.problems.clear();
    arrow->hide();
    upgradeClick(c.unit);
    EXPECT_EQ(level_.problems, std::vector<std::string>{});
    EXPECT_TRUE(arrow->getVisibleFlag());
    EXPECT_EQ(arrow->getAnchor(), tutorial.getTipView().getPoint());
    EXPECT_TRUE(level_.controller.getGoals().empty());
    EXPECT_EQ(tutorial.getTipUnit(), road) << "still up";
  }
  // Without the tip the same refusal gives its reason.
  tutorial.hideTip();
  level_.problems.clear();
  // The last row left the mill reserved with code 4 and the stock at 50, so the reason given now
  // is the reservation.
  upgradeClick(mill);
  EXPECT_EQ(level_.problems, std::vector<std::string>{"upgrade 4 Mill"});
}

TEST(GameControllerClicks, AnimalIsOrderedOnlyWhenItsBarnCanBeReached) {
  const struct {
    const char* name;
    cPoint cow;
    bool wallBeforeBarn;
    bool ordered;
  } cases[] = {
      {"barn reachable", cPoint(8, 5), false, true},
      {"barn walled off", cPoint(8, 5), true, false},
      {"met in the base's own cell", cPoint(2, 3), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ControllerLevel level;
    level.add(L"Barn", 1, cPoint(17, 5));
    // The wall at column 15 stands between the cow at 8 and the barn at 17. The cow itself can
    // still be reached, so the refusal is verdict 6 and not the 1 for a unit without a path.
    if (c.wallBeforeBarn) level.wall(15);
    const UnitPtr cow = level.add(L"Cow", 0, c.cow);
    level.problems.clear();
    cow->getView()->clickSignal(cow->getView());
    // There is no hero in the level, so an accepted order just waits in the list and can be
    // counted.
    EXPECT_EQ(level.controller.getGoals().size(), c.ordered ? 1u : 0u);
    EXPECT_EQ(level.problems,
              c.ordered ? std::vector<std::string>() : std::vector<std::string>{"unit 6 Cow"});
  }
}

TEST_F(GameControllerOrdersTest, RightClickWithdrawsGoalsNotYetAtWork) {
  level_.rig.config.GoalsListLimit = 100;
  const UnitPtr hero = level_.parkedHero();
  const UnitPtr fences[] = {level_.add(L"Fence", 0, cPoint(8, 5)), level_.add(L"Fence", 0, cPoint(9, 5)),
                            level_.add(L"Fence", 0, cPoint(10, 5))};
  // The parked hero is the only one free and takes this goal as it is enqueued, which leaves the
  // next order waiting.
  level_.controller.enqueueGoal(fences[1], level_.money(2), false);  // to the hero: state 1
  const GoalPtr given = lastGoal();
  ASSERT_EQ(given->getWorker(), hero);
  // The composite is kept here because the goal lets go of it on withdrawal, and its cancelling is
  // checked afterwards.
  const ActionItemPtr walk = given->getItem();
  ASSERT_TRUE(walk && walk->isRunning());
  level_.controller.enqueueGoal(fences[0], level_.money(2), false);  // waits
  const GoalPtr waiting = lastGoal();
  const UnitPtr worker = level_.heroWithTool(cPoint(12, 5), L"Saw");
  // This goal is built by hand and put straight into the list, so nothing is paid for it. The
  // stock therefore stands at 100 - 2 - 2 = 96.
  const auto working = boost::make_shared<Goal>(fences[2], level_.money(2));
  working->setState(Goal::Working);
  working->setWorker(worker);
  worker->setGoal(working);
  GameControllerAccess::goals(level_.controller).push_front(working);
  EXPECT_EQ(level_.money(), 96);

  level_.controller.clearGoalsList();
  // The assigned and the waiting goal go, and their 2 + 2 bring the stock back to 100. The goal at
  // work keeps its place and its worker.
  EXPECT_EQ(level_.controller.getGoals(), std::list<GoalPtr>{working});
  EXPECT_EQ(level_.money(), 100);
  for (const UnitPtr& fence : {fences[0], fences[1]}) {
    EXPECT_FALSE(fence->isReserved());
    EXPECT_FALSE(level_.tickShown(fence));
  }
  EXPECT_FALSE(walk->isRunning()) << "the given goal's composite is cancelled";
  EXPECT_FALSE(given->getItem());
  EXPECT_FALSE(hero->getGoal());
  EXPECT_TRUE(hero->getHomewardItem()) << "sent home";
  EXPECT_EQ(worker->getGoal(), working);
  (void)waiting;

  // The hero took the goal while parked (its unpark never ran); going home it
  // parks again on one place only.
  const ActionItemPtr homeward = hero->getHomewardItem();
  ASSERT_TRUE(homeward);
  level_.game.parkUnit(hero);
  const auto& parked = level_.base->getAttaches();
  // The hero must be attached to the base exactly once: parking a unit that is attached already
  // may not add a second entry.
  EXPECT_EQ(std::count(parked.begin(), parked.end(), hero), 1);
  EXPECT_FALSE(hero->getHomewardItem());
}

TEST_F(GameControllerOrdersTest, UnitLeavingTheLevelWithdrawsItsGoals) {
  level_.rig.config.GoalsListLimit = 100;
  const UnitPtr hero = level_.parkedHero();
  const UnitPtr given = level_.add(L"Fence", 0, cPoint(8, 5));
  const UnitPtr waiting = level_.add(L"Fence", 0, cPoint(9, 5));
  const UnitPtr worked = level_.add(L"Fence", 0, cPoint(10, 5));
  level_.controller.enqueueGoal(given, level_.money(2), false);
  const GoalPtr givenGoal = lastGoal();
  // The costs differ, 2, 3 and 4, so that the stock tells which goal was paid back: 95 after both
  // orders, 98 once the waiting unit is gone and 100 after the given one.
  level_.controller.enqueueGoal(waiting, level_.money(3), false);
  const auto workedGoal = boost::make_shared<Goal>(worked, level_.money(4));
  workedGoal->setState(Goal::Working);
  workedGoal->setWorker(level_.heroWithTool(cPoint(12, 5), L"Saw"));
  GameControllerAccess::goals(level_.controller).push_back(workedGoal);
  ASSERT_EQ(givenGoal->getWorker(), hero);
  ASSERT_EQ(level_.money(), 95);

  cUnitView* waitingView = waiting->getView();
  waiting->disappear();
  EXPECT_EQ(level_.money(), 98);
  EXPECT_FALSE(waitingView->getVisibleFlag()) << "its tick goes with the view in the same frame";
  // Fetched before the unit disappears, because the withdrawal parts the goal from its composite.
  const ActionItemPtr walk = givenGoal->getItem();
  given->disappear();
  EXPECT_EQ(level_.money(), 100);
  EXPECT_FALSE(walk->isRunning());
  EXPECT_FALSE(hero->getGoal());
  EXPECT_TRUE(hero->getHomewardItem()) << "sent home";
  worked->disappear();
  // The goal at work stays in the list even though its own target has left the level.
  EXPECT_EQ(level_.controller.getGoals(), std::list<GoalPtr>{workedGoal}) << "work begun runs on";
}

TEST_F(GameControllerOrdersTest, LevelStartsOnce) {
  // At base level 1 the start brings two heroes, the number expected below. A start that ran twice
  // would add to it.
  level_.base->setLevel(1, USTATE_IDLE, true);
  level_.controller.startLevel();
  const UnitPtr road = level_.add(L"Road", 0, cPoint(9, 9));
  level_.rig.config.GoalsListLimit = 100;
  level_.controller.enqueueGoal(road, cGameResources(), false);
  level_.controller.enqueueGoal(level_.add(L"Road", 0, cPoint(10, 9)), cGameResources(), false);
  level_.controller.enqueueGoal(level_.add(L"Road", 0, cPoint(11, 9)), cGameResources(), false);
  // The second call must change nothing: the number of heroes, the production timer and the three
  // orders with the first road at the front are all checked below.
  level_.controller.startLevel();  // a briefing that closes during play
  const int heroKind = level_.rig.config.getKindNames().getId(L"hero");
  EXPECT_EQ(level_.game.getUnitsByKind().count(heroKind), 2u);
  const auto timers = std::count_if(level_.controller.getRunningItems().begin(), level_.controller.getRunningItems().end(),
                                    [](const auto& entry) { return entry.second->getKindId() == 6; });
  EXPECT_EQ(timers, 1) << "one level-wide production timer";
  ASSERT_TRUE(level_.controller.getAutoProgressItem());
  EXPECT_TRUE(level_.controller.getAutoProgressItem()->isRunning());
  EXPECT_EQ(level_.controller.getGoals().size(), 3u);
  EXPECT_EQ(level_.controller.getGoals().front()->getTarget(), road);

  // A level read from its save has started already.
  GameController resumed;
  cSaveStream empty(std::vector<uint8_t>(8, 0));
  resumed.load(empty, {});
  resumed.startLevel();
  EXPECT_FALSE(resumed.getAutoProgressItem());
  EXPECT_TRUE(resumed.getRunningItems().empty());
}
