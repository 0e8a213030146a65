// ProduceActionItem: a run's clock and bar, the pile it leaves, its wait behind
// an upgrade, and its record.
#include "game/behaviour/ProduceActionItem.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/scene/UnitProgress.h"
#include "support/ErrorLog.h"
#include "support/game/ProductionLevel.h"
#include "support/game/WalkRig.h"

namespace {

// Fixture for runs started through the controller on a small production level. Runs advance only
// when a test calls update, so elapsed time can be counted in updates: 0.25 s each without the
// bonus.
class ProduceActionItemTest : public ::testing::Test {
protected:
  ProduceActionItemTest() { test::errorLogText(); }

  UnitPtr add(const wchar_t* type, int level, const cPoint& cell = cPoint(4, 4)) { return level_.add(type, level, cell); }
  int resource(const wchar_t* name) { return level_.resource(name); }
  static UnitPtr pileOf(const UnitPtr& unit) { return test::ProductionLevel::pileOf(unit); }
  static float barValue(const ActionItem& item) { return test::ProductionLevel::barValue(item); }
  // A run of the unit through the controller, as the supply item starts one.
  boost::shared_ptr<ProduceActionItem> run(const UnitPtr& unit) {
    game_.getController().buildProduceGoal(unit);
    const auto& items = game_.getController().getRunningItems();
    // The running items are ordered by key, so the last one is taken as the run just started. With
    // nothing running, or another kind of item last, the result is null, which is why callers
    // assert it before use.
    return items.empty() ? nullptr : boost::dynamic_pointer_cast<ProduceActionItem>(items.rbegin()->second);
  }

  test::ProductionLevel level_;
  // Bound to a member of level_, so level_ has to stay declared above it.
  Game& game_ = level_.game;
};

} // namespace

// Follows one run from start to pile. The plant's 2 s would take eight plain updates; one update
// under the bonus shortens that to five.
TEST_F(ProduceActionItemTest, RunCountsItsTimeThenLeavesAPileAtTheProducer) {
  const UnitPtr plant = add(L"Plant", 0);
  const auto item = run(plant);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->isRunning());
  EXPECT_EQ(plant->getState(), USTATE_PRODUCE);
  EXPECT_FLOAT_EQ(item->getDuration(), 2.0f);
  EXPECT_FLOAT_EQ(barValue(*item), 0.0f);
  item->update();
  // One step of 0.25 s out of 2 s is an eighth of the bar, 12.5 of 100.
  EXPECT_FLOAT_EQ(barValue(*item), 12.5f);
  // The mill bonus speeds every run by kMillBonusSpeed.
  game_.setBonusSpeedMills(true);
  item->update();
  // The bonus step adds 1.0 instead of 0.25, so 0.25 becomes 1.25. Switching the bonus off again
  // before the next update brings the step back to 0.25.
  EXPECT_FLOAT_EQ(item->getElapsed(), 1.25f);
  game_.setBonusSpeedMills(false);
  EXPECT_EQ(test::WalkRig::run(*item), 3) << "1.5, 1.75, then 2: over";
  EXPECT_TRUE(game_.getController().getRunningItems().empty());
  EXPECT_EQ(plant->getState(), USTATE_IDLE);
  EXPECT_EQ(item->getProgressBar(), nullptr);
  const UnitPtr pile = pileOf(plant);
  ASSERT_TRUE(pile);
  EXPECT_EQ(pile->getTypeName(), L"Steel");
  EXPECT_EQ(pile->getResources().getAmount(resource(L"Steel")), 4);
  EXPECT_EQ(game_.getUnitPosition(pile), game_.getUnitPosition(plant) + Engine::cVector2(10.0f, 5.0f));
}

// A run whose plant has gone must still end and give up its bar and its place among the running
// items, but may not create a pile.
TEST_F(ProduceActionItemTest, RunOfAPlantThatLeftTheLevelEndsWithoutAPile) {
  const UnitPtr plant = add(L"Plant", 0);
  const auto item = run(plant);
  ASSERT_TRUE(item);
  item->update();
  // Counted while the plant still stands, so that one unit less at the end means the plant went
  // and no pile was added.
  const size_t units = game_.getUnitsByType().size();
  plant->disappear();  // as a cataclysm takes it
  EXPECT_EQ(test::WalkRig::run(*item), 1) << "ends at its next update";
  EXPECT_FALSE(pileOf(plant)) << "a pile would be saved attached to a unit that is gone";
  EXPECT_EQ(game_.getUnitsByType().size(), units - 1);
  EXPECT_EQ(item->getProgressBar(), nullptr);
  EXPECT_TRUE(game_.getController().getRunningItems().empty());
}

// Each plant level stands for another production setup. The update counts follow from the 0.25 s
// step: level 0 runs 2 s, so 8 updates, while levels 2 to 4 need 4, which is 1 s.
TEST_F(ProduceActionItemTest, OutputsMakeOnePileOrNone) {
  const struct {
    const char* name;
    int level;
    bool oldPile;
    int updates;                   // until the run is over
    const wchar_t* pileType;       // of the pile the run leaves; null: none
    std::vector<std::pair<const wchar_t*, int>> amounts;
    size_t errors;                 // "error" lines naming Brick
  } cases[] = {
      {"no production time ends at the first update", 1, false, 1, L"Steel", {{L"Steel", 1}}, 0},
      {"a pile still standing keeps its amounts", 0, true, 8, L"Steel", {{L"Steel", 7}}, 0},
      {"several outputs: one pile named after the lowest id", 2, false, 4, L"Money", {{L"Money", 0}, {L"Steel", 3}}, 0},
      {"no output: no pile", 3, false, 4, nullptr, {}, 0},
      {"no type named after the output: no pile, one error", 4, false, 4, nullptr, {}, 1},
  };
  // Other tests of this program may have logged about Brick before.
  const size_t earlier = test::errorLogLines("\"Brick\"");
  // The rows share one level and plants of earlier rows are not removed, so every check looks at
  // this row's own plant and what is attached to it.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const UnitPtr plant = add(L"Plant", test.level);
    // The old pile holds 7 Steel before the run, and level 0 yields 4. The row expects 7 and a
    // single attached pile, so the output is neither added as 11 nor put in a second pile.
    if (test.oldPile) {
      const UnitPtr old = add(L"Steel", 0);
      old->getResources().insert(resource(L"Steel"), 7);
      plant->attachUnit(old);
    }
    const auto item = run(plant);
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(barValue(*item), test.level == 1 ? 100.0f : 0.0f) << "a run of no time shows a full bar";
    EXPECT_EQ(test::WalkRig::run(*item), test.updates);
    EXPECT_EQ(item->getProgressBar(), nullptr) << "the bar goes with every run";
    EXPECT_EQ(plant->getAttaches().size(), test.pileType ? 1u : 0u);
    if (const UnitPtr pile = pileOf(plant)) {
      EXPECT_EQ(pile->getTypeName(), test.pileType);
      cGameResources expected;
      for (const auto& amount : test.amounts) expected.insert(resource(amount.first), amount.second);
      EXPECT_EQ(pile->getResources().getAmounts(), expected.getAmounts());
    }
    // Counted from the start of the table, not per row, so an error logged too early by any row
    // would show there. Only the last row expects one.
    EXPECT_EQ(test::errorLogLines("\"Brick\"") - earlier, test.errors);
  }
  // The same missing type is told once a level.
  test::WalkRig::run(*run(add(L"Plant", 4)));
  EXPECT_EQ(test::errorLogLines("\"Brick\"") - earlier, 1u);
}

// A run started on a plant under upgrade is registered but paused, and the end of the upgrade
// resumes it. Both ways of ending are tried, each with fresh plants.
TEST_F(ProduceActionItemTest, RunWaitsBehindAnUpgradeUntilItEnds) {
  // The upgrade's end, by finishing or by being withdrawn, sends the run on.
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "cancelled");
    const UnitPtr plant = add(L"Plant", 0);
    const UnitPtr other = add(L"Plant", 0, cPoint(8, 8));
    const auto upgrade = boost::make_shared<UpgradeActionItem>(UnitPtr(), plant, UnitPtr());
    // The handler has to be connected before start, since it is what puts the upgrade among the
    // controller's running items.
    upgrade->connectStarted([this](ActionItemPtr started) { game_.getController().registerGoal(started); });
    upgrade->start();
    plant->setState(USTATE_UPGRADE);
    // A run of another plant waits for nothing.
    const auto item = run(plant);
    const auto unhindered = run(other);
    EXPECT_TRUE(item->isPaused());
    EXPECT_FALSE(unhindered->isPaused());
    // The waiting run leaves the plant's state alone; USTATE_PRODUCE is set only once the run goes
    // on.
    EXPECT_EQ(plant->getState(), USTATE_UPGRADE);
    EXPECT_NE(item->getProgressBar(), nullptr);
    // An update while waiting counts no time, so the run later still needs its full 2 / 0.25 = 8
    // updates.
    item->update();
    EXPECT_FLOAT_EQ(item->getElapsed(), 0.0f);
    if (finished) {
      upgrade->finish();
    } else {
      upgrade->cancel();
    }
    EXPECT_FALSE(item->isPaused());
    EXPECT_EQ(plant->getState(), USTATE_PRODUCE);
    EXPECT_EQ(test::WalkRig::run(*item), 8);
    EXPECT_TRUE(pileOf(plant));
    // Run to its end so that it is not still among the running items in the next pass.
    test::WalkRig::run(*unhindered);
  }
}

// Writes a run after two updates, reads it back, then feeds in records with values that must be
// refused.
TEST_F(ProduceActionItemTest, RecordRoundTripsAndRefusesWhatNoRunCouldHold) {
  const UnitPtr plant = add(L"Plant", 0);
  const auto item = run(plant);
  item->update();
  item->update();
  const std::vector<uint8_t> bytes = test::recordOf(*item, {{game_.getBase(), 0}, {plant, 1}});
  // After the kind, the two flags and the plant's number come elapsed and duration as floats: 2 x
  // 0.25 = 0.5 and 2.0.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{5, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0x3f, 0, 0, 0, 0x40}));
  // Units are looked up by their place in the list. The record names only unit 1, so place 0 may
  // stay empty.
  const auto again = boost::dynamic_pointer_cast<ProduceActionItem>(test::readRecord(bytes, {UnitPtr(), plant}));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getUnit(), plant);
  EXPECT_TRUE(again->isRunning());
  EXPECT_FLOAT_EQ(again->getElapsed(), 0.5f);
  EXPECT_FLOAT_EQ(barValue(*again), 25.0f);
  again->progressOff();

  const UnitPtr base = add(L"Base", 0);  // has no look
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"elapsed not a number", {5, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0xc0, 0x7f, 0, 0, 0, 0x40}},
      {"endless duration", {5, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x7f}},
      {"a unit without a bar", {5, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
  };
  for (const auto& test : refused) {
    SCOPED_TRACE(test.name);
    // The base goes in at place 2, the unit the last row names, so that row fails for the missing
    // bar and not for an unknown number.
    EXPECT_THROW(test::readRecord(test.bytes, {UnitPtr(), plant, base}), cSaveFormatError);
  }
  // The run of a plant that had left the level when saved is read and counted,
  // for the level's reader to drop the run, not the whole save.
  const ActionItem::Units units{UnitPtr(), plant};
  // The plant's number here is -1, the mark of a unit no longer in the level. Reading must not
  // throw; it adds one to the list's lost count and gives an item without a bar.
  const ActionItemPtr gone =
      test::readRecord({5, 0, 0, 0, 1, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0x40}, units);
  EXPECT_EQ(units.lostCount(), 1u);
  EXPECT_EQ(gone->getProgressBar(), nullptr);
}
