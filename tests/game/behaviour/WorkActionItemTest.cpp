// The work items: timing and bar, placing at the way points, each kind's end,
// the fire fading, an animal's upgrade, levels kept inside their list, a
// target that leaves the level mid-work, and the record read back in either
// phase.
#include "game/behaviour/WorkActionItem.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/ui/Pyro.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/FireActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/RemoveObstacleActionItem.h"
#include "game/behaviour/RepairActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitProgress.h"
#include "game/scene/UnitView.h"
#include "support/ThrownText.h"
#include "support/game/WalkRig.h"
#include "support/game/WorkRig.h"

namespace {

using test::WorkRig;

// Updates (of 0.5 s) after which the bar first stands (0: from the start) and
// after which the item has ended.
struct Timing {
  int barAt = -1;
  int endAt = -1;
  // Stays at -1 when no bar was standing after an update.
  float lastValue = -1.0f;
};

// Drives a started item to its end and notes the update numbers. The bar is looked at once before
// the first update, hence barAt 0, and then after each one. A bar that is put up and taken down
// within one update is therefore not seen and leaves barAt at -1.
Timing timeOf(WorkRig& rig, ActionItem& item) {
  Timing timing;
  if (item.getProgressBar()) timing.barAt = 0;
  // The cap of 100 updates, 50 s of game time, makes an item that never ends fail with endAt -1
  // instead of hanging the test.
  for (int update = 1; update <= 100 && item.isRunning(); ++update) {
    item.update();
    if (timing.barAt < 0 && item.getProgressBar()) timing.barAt = update;
    if (item.getProgressBar()) timing.lastValue = item.getProgressBar()->getProgress();
    if (!item.isRunning()) timing.endAt = update;
  }
  (void)rig;
  return timing;
}

} // namespace

// A phase ends when the elapsed time is greater than its length, not equal to it. With preparation
// 5 and work 10, ten updates give exactly 5.0 s and show no bar yet; the 11th gives 5.5 s and
// does. The end comes likewise on the 31st, at 15.5 s. The bonus makes an update count for 1 s, so
// the bar comes on the 6th and the end on the 16th.
TEST(WorkActionItem, BarAndEndFollowPreparationAndWorkTime) {
  const struct {
    const char* name;
    const wchar_t* tool;
    float work;
    bool bonus;
    int barAt;
    int endAt;
  } cases[] = {
      {"preparation 5, work 10: bar after 5 s, end once 15 s are passed", L"Tool", 10, false, 11, 31},
      {"the upgrades bonus doubles the count", L"Tool", 10, true, 6, 16},
      {"no tool: bar from the start", nullptr, 10, false, 0, 21},
      {"no tool, work 0: full bar, ends on the first update", nullptr, 0, false, 0, 1},
      {"tool without preparation, work 0: ends on the first update", L"Plain", 0, false, -1, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WorkRig rig;
    const UnitPtr hut = rig.add(L"Hut", cPoint(10, 10));
    WorkRig::workTime(hut, test.work);
    const UnitPtr hero = rig.heroFor(hut, cPoint(10, 12));
    const UnitPtr tool = test.tool ? rig.tool(hero, test.tool) : UnitPtr();
    rig.game.setBonusSpeedUpgrades(test.bonus);
    auto item = boost::make_shared<UpgradeActionItem>(hero, hut, tool);
    item->start();
    EXPECT_EQ(hero->getGoal()->getState(), Goal::Working);
    EXPECT_EQ(hero->getState(), USTATE_UPGRADE);
    EXPECT_EQ(hero->getStateArgument(), hut->getTypeId());
    // Checked before any update, since the tool leaves its preparation as soon as that time has
    // run out.
    if (tool) { EXPECT_EQ(tool->getState(), USTATE_PREPARE); }
    const Timing timing = timeOf(rig, *item);
    EXPECT_EQ(timing.barAt, test.barAt);
    EXPECT_EQ(timing.endAt, test.endAt);
    EXPECT_TRUE(std::isfinite(timing.lastValue));
    EXPECT_EQ(hut->getLevel(), 1);
    EXPECT_EQ(hero->getGoal(), nullptr) << "the goal ends with the work";
    EXPECT_EQ(item->getProgressBar(), nullptr);
  }
}

// Start moves worker, tool and site around the target only when there are three way points; with
// fewer, each stays where it was. The site needs both the three points and a tool whose type names
// one, which "Tool" does and "Plain" does not.
TEST(WorkActionItem, WorkerToolAndSiteStandAtTheWayPointsAndTheWorkerGoesBack) {
  const struct {
    const char* name;
    size_t wayPoints;
    const wchar_t* tool;
    bool placed;
    bool site;
  } cases[] = {
      {"three way points, a tool naming a site unit", 3, L"Tool", true, true},
      {"a tool naming no site unit", 3, L"Plain", true, false},
      {"no way points", 0, L"Tool", false, false},
      {"one way point counts as none", 1, L"Tool", false, false},
      {"two way points count as none", 2, L"Tool", false, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WorkRig rig;
    const UnitPtr fence = rig.add(L"Fence", cPoint(10, 10));
    WorkRig::wayPoints(fence, test.wayPoints);
    const UnitPtr hero = rig.heroFor(fence, cPoint(10, 12));
    // An offset that is not zero shows that the worker gets back its exact position at the end,
    // and not just its cell.
    hero->setCell(cPoint(10, 12), Engine::cVector2(3, -4));
    const UnitPtr tool = rig.tool(hero, test.tool);
    // Both positions must be read before start(), which may move the units.
    const Engine::cVector2 heroAt = rig.game.getUnitPosition(hero);
    const Engine::cVector2 toolAt = rig.game.getUnitPosition(tool);
    auto item = boost::make_shared<RemoveObstacleActionItem>(hero, fence, tool);
    item->start();
    const Engine::cVector2 target = rig.game.getUnitPosition(fence);
    if (test.placed) {
      EXPECT_EQ(rig.game.getUnitPosition(hero), target + Engine::cVector2(0, 30));
      EXPECT_FLOAT_EQ(hero->getAngle(), 90);
      EXPECT_EQ(rig.game.getUnitPosition(tool), target + Engine::cVector2(-30, 0));
      EXPECT_FLOAT_EQ(tool->getAngle(), 270);
    } else {
      EXPECT_EQ(rig.game.getUnitPosition(hero), heroAt);
      EXPECT_EQ(rig.game.getUnitPosition(tool), toolAt);
    }
    // This pointer is held past the end of the work: the item drops its own, and the site can
    // still be asked whether it has disappeared.
    const UnitPtr site = item->getSiteUnit();
    ASSERT_EQ(site != nullptr, test.site);
    if (site) {
      EXPECT_EQ(site->getTypeName(), L"Site");
      EXPECT_EQ(rig.game.getUnitPosition(site), target + Engine::cVector2(30, 0));
      EXPECT_FLOAT_EQ(site->getAngle(), 180);
    }
    const std::vector<uint8_t> record = test::recordOf(*item, {{hero, 0}, {fence, 1}, {tool, 2}});
    int32_t siteId = 0;
    // The site is the fourth unit id in the record. The header takes 6 bytes, then come ids of 4
    // bytes each, with the target at 10 and the site at 18. A unit that is not there is written as
    // -1.
    std::memcpy(&siteId, &record[18], 4);
    if (!test.site) { EXPECT_EQ(siteId, -1); }
    WorkRig::run(*item);
    EXPECT_EQ(rig.game.getUnitPosition(hero), heroAt) << "back where the work began";
    EXPECT_EQ(hero->getState(), USTATE_IDLE);
    EXPECT_EQ(tool->getState(), USTATE_IDLE);
    if (site) { EXPECT_TRUE(site->isDisappeared()); }
    EXPECT_EQ(item->getSiteUnit(), nullptr);
  }
}

// Each row runs one kind of item from start to end on a fresh rig and compares the target with the
// outcome listed. The worker's goal must be gone in all of them, and so must the controller's
// goals.
TEST(WorkActionItem, EachKindEndsItsTargetItsOwnWay) {
  struct Outcome {
    int level;
    eUnitState state;
    bool completed;
    bool disappeared;
    // Whether the target's cell (10, 10) has lost its Blocked flag. Removing the fence and
    // upgrading the lane free it; the other kinds leave it blocked.
    bool cellFree;
    // The gain over the money held before the work, not the total.
    int money;
    bool burning;
    bool damaged;
  };
  const struct {
    const char* name;
    const wchar_t* target;
    // May be empty, for a target that needs nothing done to it first; the loop tests it before the
    // call, as calling an empty std::function throws.
    std::function<void(const UnitPtr&)> setUp;
    // Takes worker, target and tool in that order, the order of the item constructors, so that one
    // loop can build different item types.
    std::function<ActionItemPtr(const UnitPtr&, const UnitPtr&, const UnitPtr&)> make;
    Outcome outcome;
    const char* call;
  } cases[] = {
      {"remove an obstacle", L"Fence", nullptr,
       [](auto h, auto t, auto a) { return boost::make_shared<RemoveObstacleActionItem>(h, t, a); },
       {0, USTATE_IDLE, true, true, true, 3, false, false}, ""},
      {"upgrade", L"Hut", nullptr,
       [](auto h, auto t, auto a) { return boost::make_shared<UpgradeActionItem>(h, t, a); },
       {1, USTATE_IDLE, false, false, false, 0, false, false}, ""},
      {"upgrade a barrierroad: cells freed, outputs produced", L"Lane", nullptr,
       [](auto h, auto t, auto a) { return boost::make_shared<UpgradeActionItem>(h, t, a); },
       {1, USTATE_IDLE, false, false, true, 3, false, false}, ""},
      {"upgrade a pipe station: the flood barrier goal", L"PipeStation", nullptr,
       [](auto h, auto t, auto a) { return boost::make_shared<UpgradeActionItem>(h, t, a); },
       {1, USTATE_IDLE, false, false, false, 0, false, false}, "assignBarrierFloodGoal"},
      {"put out a fire", L"Hut", [](const UnitPtr& u) { u->setBurning(true); },
       [](auto h, auto t, auto a) { return boost::make_shared<FireActionItem>(h, t, a); },
       {0, USTATE_IDLE, false, false, false, 3, false, false}, ""},
      {"put out a fire on a damaged unit: left damaged in state 15", L"Hut",
       [](const UnitPtr& u) {
         u->setBurning(true);
         u->setDamaged(true);
       },
       [](auto h, auto t, auto a) { return boost::make_shared<FireActionItem>(h, t, a); },
       {0, USTATE_DAMAGE_IDLE, false, false, false, 3, false, true}, ""},
      {"repair", L"Hut", [](const UnitPtr& u) { u->setDamaged(true); },
       [](auto h, auto t, auto a) { return boost::make_shared<RepairActionItem>(h, t, a); },
       {0, USTATE_IDLE, false, false, false, 3, false, false}, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WorkRig rig;
    const UnitPtr target = rig.add(test.target, cPoint(10, 10));
    if (test.setUp) test.setUp(target);
    const UnitPtr hero = rig.heroFor(target, cPoint(10, 12));
    // "Plain" has no preparation time, so the work begins on the first update. A tool is given in
    // every row because the fire item refuses to start without one.
    const UnitPtr tool = rig.tool(hero, L"Plain");
    const int before = rig.money();
    const ActionItemPtr item = test.make(hero, target, tool);
    item->start();
    WorkRig::run(*item);
    EXPECT_FALSE(item->isRunning());
    EXPECT_EQ(target->getLevel(), test.outcome.level);
    // The state is compared only for a target that is still in the level; the one listed for the
    // fence is not looked at.
    if (!test.outcome.disappeared) { EXPECT_EQ(target->getState(), test.outcome.state); }
    EXPECT_EQ(target->isCompleted(), test.outcome.completed);
    EXPECT_EQ(target->isDisappeared(), test.outcome.disappeared);
    EXPECT_EQ(rig.game.getPathGrid().isFlagSet(cPoint(10, 10), cCellGrid::Blocked), !test.outcome.cellFree);
    EXPECT_EQ(rig.money() - before, test.outcome.money);
    EXPECT_EQ(target->isBurning(), test.outcome.burning);
    EXPECT_EQ(target->isDamaged(), test.outcome.damaged);
    EXPECT_EQ(hero->getGoal(), nullptr);
    EXPECT_TRUE(rig.game.getController().getGoals().empty());
  }
}

// The tool is checked before start() changes anything: the goal is still Assigned and not Working,
// and the item does not count as running.
TEST(WorkActionItem, FireStartsOnlyWithATool) {
  WorkRig rig;
  const UnitPtr hut = rig.add(L"Hut", cPoint(10, 10));
  hut->setBurning(true);
  const UnitPtr hero = rig.heroFor(hut, cPoint(10, 12));
  auto item = boost::make_shared<FireActionItem>(hero, hut, UnitPtr());
  EXPECT_EQ(test::thrownText([&] { item->start(); }), "FireActionItem::start(): there is no attach for extinguish fire");
  EXPECT_FALSE(item->isRunning());
  EXPECT_EQ(hero->getGoal()->getState(), Goal::Assigned) << "nothing changed";
}

TEST(WorkActionItem, FireShrinksOverTheWorkTime) {
  for (const float work : {2.0f, 0.0f}) {
    SCOPED_TRACE(work);
    WorkRig rig;
    const UnitPtr hut = rig.add(L"Hut", cPoint(10, 10));
    hut->setBurning(true);
    WorkRig::workTime(hut, work);
    // The flames belong to the unit's view and have to be there before the item starts, as they
    // are what it shrinks. The size check below guards the access to the first effect.
    hut->setState(USTATE_FIRE_IDLE);
    ASSERT_EQ(hut->getView()->getPyroEffects().size(), 1u);
    const auto* fire = dynamic_cast<Engine::cPyro*>(hut->getView()->getPyroEffects()[0]);
    const UnitPtr hero = rig.heroFor(hut, cPoint(10, 12));
    auto item = boost::make_shared<FireActionItem>(hero, hut, rig.tool(hero, L"Plain"));
    item->start();
    item->update();  // the tool is ready at once: the fade begins and takes a step
    if (work > 0) {
      EXPECT_FLOAT_EQ(fire->getEffectScale(), 0.75f);
      item->update();
      EXPECT_FLOAT_EQ(fire->getEffectScale(), 0.5f);
    } else {
      EXPECT_FLOAT_EQ(fire->getEffectScale(), 1.0f) << "no fade over no time";
      EXPECT_FALSE(item->isRunning());
    }
  }
}

TEST(WorkActionItem, UpgradeOfTheFireBarrierFadesItsFireInsteadOfShowingTheWork) {
  // Both show flames; only the unit named "BarrierFire" has them shrink over
  // the work time (2 s at half a second a frame), and keeps its own look.
  const struct {
    const wchar_t* type;
    bool fades;
  } cases[] = {{L"BarrierFire", true}, {L"Hut", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.type));
    WorkRig rig;
    const UnitPtr target = rig.add(c.type, cPoint(10, 10));
    WorkRig::workTime(target, 2.0f);
    target->setState(USTATE_FIRE_IDLE);
    ASSERT_EQ(target->getView()->getPyroEffects().size(), 1u);
    const auto* fire = dynamic_cast<Engine::cPyro*>(target->getView()->getPyroEffects()[0]);
    const UnitPtr hero = rig.heroFor(target, cPoint(10, 12));
    auto item = boost::make_shared<UpgradeActionItem>(hero, target, rig.tool(hero, L"Plain"));
    item->start();
    item->update();  // the tool is ready at once: the work starts
    EXPECT_FLOAT_EQ(fire->getEffectScale(), c.fades ? 0.75f : 1.0f);
    item->update();
    EXPECT_FLOAT_EQ(fire->getEffectScale(), c.fades ? 0.5f : 1.0f);
    // The fire barrier stays in its fire state during the work, while another unit goes to the
    // upgrade state even if it was showing flames before.
    EXPECT_EQ(target->getState(), c.fades ? USTATE_FIRE_IDLE : USTATE_UPGRADE);
  }
}

// An animal grows without worker or tool, so there is no goal to end when it disappears. The item
// has to notice that on its next update, tell its listeners once, take down the bar and leave the
// level as it was.
TEST(WorkActionItem, AnimalsUpgradeCancelsItselfOnceTheAnimalIsGone) {
  WorkRig rig;
  const UnitPtr cow = rig.add(L"Cow", cPoint(10, 10));
  auto item = boost::make_shared<UpgradeActionItem>(UnitPtr(), cow, UnitPtr());
  int cancelled = 0;
  item->connectCancelled([&](ActionItemPtr) { ++cancelled; });
  item->start();
  EXPECT_NE(item->getProgressBar(), nullptr) << "the bar shows the time until the animal grows";
  EXPECT_EQ(cow->getState(), USTATE_UPGRADE);
  // One update with the animal still present, so that the disappearance falls in the middle of a
  // running upgrade.
  item->update();
  cow->disappear();
  item->update();
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(item->isRunning());
  EXPECT_EQ(item->getProgressBar(), nullptr);
  EXPECT_EQ(cow->getLevel(), 0);
}

// A level rises by one unless that would pass the end of the unit type's list or the unit's own
// maximum. A maximum of -1 sets no limit: the hut goes from 1 to 2 with it, but stays at 1 when
// the maximum is 1. Level 2 is the hut's last, level 1 the cow's.
TEST(WorkActionItem, UpgradeKeepsTheLevelInsideItsList) {
  const struct {
    const char* name;
    const wchar_t* type;
    int level;
    int maxLevel;
    int after;
  } cases[] = {
      {"a plant below its top rises", L"Hut", 1, -1, 2},
      {"a second order on a plant at its top", L"Hut", 2, -1, 2},
      {"a plant at its maximum level", L"Hut", 1, 1, 1},
      {"an animal at its last level", L"Cow", 1, -1, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WorkRig rig;
    const UnitPtr unit = rig.add(test.type, cPoint(10, 10), test.level);
    unit->setMaxLevel(test.maxLevel);
    int levelSignals = 0;
    const auto watch = unit->connectLevelChanged([&](UnitPtr) { ++levelSignals; });
    auto item = boost::make_shared<UpgradeActionItem>(UnitPtr(), unit, UnitPtr());
    item->start();
    WorkRig::run(*item);
    EXPECT_EQ(unit->getLevel(), test.after);
    // The signal goes out only for a real change, so work that ends at the top level sends none.
    EXPECT_EQ(levelSignals, test.after != test.level ? 1 : 0);
    EXPECT_EQ(unit->getState(), USTATE_IDLE);
    // Holds at the top level too: the level still points at an entry of the list.
    EXPECT_NE(unit->getCurrentUpgrade(), nullptr);
  }
}

// Work that is cut short must give none of its results. A fence removed in the normal way pays 3,
// counts as completed and disappears by the item's own doing; here the item may only end the goal
// and take down its bar.
TEST(WorkActionItem, TargetGoneMidWorkEndsTheGoalWithoutTouchingIt) {
  for (const bool upgrade : {false, true}) {
    SCOPED_TRACE(upgrade ? "upgrade" : "remove obstacle");
    WorkRig rig;
    const UnitPtr target = rig.add(upgrade ? L"Hut" : L"Fence", cPoint(10, 10));
    int disappeared = 0;
    // Counts the test's own disappear() call as well, so the right total is 1; the item ending its
    // target a second time would make it 2.
    const auto watch = target->connectDisappeared([&](UnitPtr) { ++disappeared; });
    const UnitPtr hero = rig.heroFor(target, cPoint(10, 12));
    ActionItemPtr item;
    if (upgrade) {
      item = boost::make_shared<UpgradeActionItem>(hero, target, UnitPtr());
    } else {
      item = boost::make_shared<RemoveObstacleActionItem>(hero, target, UnitPtr());
    }
    item->start();
    item->update();
    // Taken after the work has begun and just before the target goes, so that only the item's last
    // update can change the sum.
    const int before = rig.money();
    target->disappear();  // a quake takes it
    item->update();
    EXPECT_FALSE(item->isRunning());
    EXPECT_EQ(hero->getGoal(), nullptr);
    EXPECT_EQ(item->getProgressBar(), nullptr);
    EXPECT_EQ(rig.money(), before) << "no outputs";
    EXPECT_EQ(disappeared, 1) << "no second disappearance";
    EXPECT_EQ(target->getLevel(), 0);
    EXPECT_FALSE(target->isCompleted());
  }
}

// The tool needs 5 s to prepare and the hut 10 s of work. Four updates reach 2 s, still in
// preparation; fourteen reach 7 s, past it but short of the end at 15 s. The item read back must
// stand in the same phase and write the same bytes again.
TEST(WorkActionItem, ReadBackShowsTheBarOnlyInTheWorkPhase) {
  const struct {
    const char* name;
    int updates;
    bool bar;
  } cases[] = {
      {"saved while the tool prepares", 4, false},
      {"saved while the work runs", 14, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    WorkRig rig;
    const UnitPtr hut = rig.add(L"Hut", cPoint(10, 10));
    WorkRig::wayPoints(hut, 3);
    const UnitPtr hero = rig.heroFor(hut, cPoint(10, 12));
    const UnitPtr tool = rig.tool(hero, L"Tool");
    auto item = boost::make_shared<UpgradeActionItem>(hero, hut, tool);
    item->start();
    for (int i = 0; i < test.updates; ++i) item->update();
    const UnitPtr site = item->getSiteUnit();
    const ActionItem::UnitIds ids{{hero, 0}, {hut, 1}, {tool, 2}, {site, 3}};
    const std::vector<uint8_t> bytes = test::recordOf(*item, ids);
    // Header 6, four unit ids 16, three times 12, one flag byte, then the worker's saved cell and
    // offset 16: 51 bytes in all. The offsets used in DamagedRecordsAreRefused follow from this
    // layout.
    ASSERT_EQ(bytes.size(), 6u + 16 + 12 + 1 + 16);
    // A unit's place in this list is its id, so the order must match the ids map above.
    const ActionItemPtr again = test::readRecord(bytes, {hero, hut, tool, site});
    auto& work = dynamic_cast<UpgradeActionItem&>(*again);
    EXPECT_EQ(work.getProgressBar() != nullptr, test.bar);
    EXPECT_EQ(work.getWorker(), hero);
    EXPECT_EQ(work.getSiteUnit(), site);
    EXPECT_FLOAT_EQ(work.getElapsed(), item->getElapsed());
    EXPECT_FLOAT_EQ(work.getWorkTime(), 10);
    EXPECT_FLOAT_EQ(work.getPreparationTime(), 5);
    EXPECT_EQ(work.isWorkStarted(), test.bar);
    EXPECT_EQ(work.getSavedCell(), cPoint(10, 12));
    EXPECT_EQ(test::recordOf(work, ids), bytes);
    // The item read back is not run to its end, where a bar would otherwise be taken down.
    work.progressOff();
  }
}

// Starts from one good record, damages a single field per row and expects the reader to throw. A
// target id of -1 is no damage: it stands for a unit that has left the level.
TEST(WorkActionItem, DamagedRecordsAreRefused) {
  WorkRig rig;
  const UnitPtr hut = rig.add(L"Hut", cPoint(10, 10));
  auto item = boost::make_shared<UpgradeActionItem>(UnitPtr(), hut, UnitPtr());
  // Written before any start(), so its running byte is 0. The two last checks of this test depend
  // on that.
  const std::vector<uint8_t> good = test::recordOf(*item, {{hut, 0}});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto bytesOf = [](float value) {
    std::vector<uint8_t> raw(4);
    std::memcpy(raw.data(), &value, 4);
    return raw;
  };
  const struct {
    const char* name;
    // The offset of the field to overwrite, or, for the row that is cut short, the size to cut the
    // record down to. The fields hit are the target id at 10, the elapsed time at 22, the saved
    // cell at 35 and the second half of the saved offset at 47.
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a target outside the units", 10, {5, 0, 0, 0}},
      // Where the worker is put back at the work's end: a unit there could not be saved.
      {"a saved cell at the int limit", 35, {0xff, 0xff, 0xff, 0x7f}},
      {"a saved offset far off the field", 47, bytesOf(-1.0e30f)},
      {"elapsed not a number", 22, {}},
      {"cut short", good.size() - 3, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<uint8_t> bytes = good;
    // This has to come before the test for empty bytes: the row has none either, and would
    // otherwise be cut to 22 bytes instead of getting its NaN.
    if (std::string(test.name) == "elapsed not a number") {
      std::memcpy(&bytes[test.at], &nan, 4);
    } else if (test.bytes.empty()) {
      // Three bytes fewer leave 48 of 51, so the record breaks off inside its last float.
      bytes.resize(test.at);
    } else {
      std::copy(test.bytes.begin(), test.bytes.end(), bytes.begin() + test.at);
    }
    EXPECT_THROW(test::readRecord(bytes, {hut}), cSaveFormatError);
  }
  // A target that had left the level (-1) is read, and counted for the level's
  // reader to drop the item.
  std::vector<uint8_t> gone = good;
  // Four bytes of 0xff are -1 as a signed 32-bit id, here in the target's place.
  std::fill(gone.begin() + 10, gone.begin() + 14, 0xff);
  // A named list rather than a temporary, because the count of lost units is read from it after
  // the record.
  const ActionItem::Units units{hut};
  EXPECT_NO_THROW(test::readRecord(gone, units));
  EXPECT_EQ(units.lostCount(), 1u);
  const UnitPtr noLook = rig.add(L"Site", cPoint(12, 12));
  EXPECT_NO_THROW(test::readRecord(good, {noLook})) << "an item not started shows no bar yet";
  std::vector<uint8_t> running = good;
  // The same record and the same unit as in the check before, with only this byte changed. Without
  // a tool there is no preparation, so a running item needs its bar as soon as it is read.
  running[4] = 1;  // the running byte of the header
  EXPECT_THROW(test::readRecord(running, {noLook}), cSaveFormatError) << "a bar due over a unit without a look";
}
