// Goal: its record, found-again path, refusals and cancel.
#include "game/behaviour/Goal.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/behaviour/BaseActionsItem.h"
#include "game/model/Game.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "support/game/LevelRig.h"
#include "support/game/ProbeItem.h"

namespace {

test::GameDataFiles goalFiles() {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"Hero\" Category=\"hero\"/><Unit Name=\"Mill\" Category=\"mill\"/></Units>";
  return test::withLevelLayouts(files);
}

// Builds the expected records with the stream's own writeInt(), so the tests list the fields in
// order and need not know how an integer is laid out in bytes.
std::vector<uint8_t> ints(std::initializer_list<int32_t> values) {
  cSaveStream stream;
  for (int32_t value : values) cSaveStream::writeInt(stream, value);
  return stream.bytes();
}

class GoalTest : public ::testing::Test {
protected:
  // game_ refers to the game that level_ starts, so level_ must stay declared before it. units_
  // and ids_ have to agree as well: the mill is 0 and the hero 1 in every record below.
  GoalTest() : level_(goalFiles()), game_(level_.start()) {
    // Clears the flags of all cells from (0,0) to (12,8), which gives the path search open ground
    // between hero and mill.
    game_.getPathGrid().setRectFlags(cPoint(0, 0), cPoint(12, 8), 0);
    mill_ = level_.add(L"Mill", 1, cPoint(9, 3));
    hero_ = level_.add(L"Hero", 0, cPoint(2, 3));
    units_ = {mill_, hero_};
    ids_ = {{mill_, 0}, {hero_, 1}};
  }

  test::LevelRig level_;
  Game& game_;
  UnitPtr mill_, hero_;
  std::vector<UnitPtr> units_;
  std::map<UnitPtr, int> ids_;
};

} // namespace

TEST_F(GoalTest, WaitingGoalRoundTrips) {
  cGameResources cost;
  cost.insert(2, 5);
  Goal goal(mill_, cost);
  goal.setAttachType(4);
  goal.setUpgrade(true);
  cSaveStream saved;
  goal.save(saved, ids_);
  // In order: target 0, worker -1 for none, attach type 4, one cost entry (resource 2, amount 5),
  // state 0 and the upgrade flag. Without a worker no path ends are written, so the attach type
  // follows at once.
  EXPECT_EQ(saved.bytes(), ints({0, -1, 4, 1, 2, 5, 0, 1}));
  saved.seek(0, 0);
  Goal again;
  again.load(saved, units_);
  EXPECT_EQ(again.getTarget(), mill_);
  EXPECT_FALSE(again.getWorker());
  EXPECT_FALSE(again.getPath());
  EXPECT_EQ(again.getAttachType(), 4);
  EXPECT_EQ(again.getCost().getAmount(2), 5);
  EXPECT_EQ(again.getState(), 0);
  EXPECT_TRUE(again.getUpgrade());
}

TEST_F(GoalTest, WorkerPathIsFoundAgainFromItsEnds) {
  Goal goal(mill_, cGameResources());
  goal.setWorker(hero_);
  // The middle cell (5,5) lies off the straight line on purpose: it must not turn up in the
  // record.
  goal.setPath(boost::make_shared<std::vector<cPoint>>(std::vector<cPoint>{cPoint(2, 3), cPoint(5, 5), cPoint(9, 3)}));
  goal.setState(Goal::Assigned);
  cSaveStream saved;
  goal.save(saved, ids_);
  // After worker 1 come just the two ends, (2,3) and (9,3). Loading searches the way between them
  // anew, which is why only the ends of the loaded path are compared.
  EXPECT_EQ(saved.bytes(), ints({0, 1, 2, 3, 9, 3, -1, 0, 1, 0}));
  saved.seek(0, 0);
  Goal again;
  again.load(saved, units_);
  EXPECT_EQ(again.getWorker(), hero_);
  ASSERT_TRUE(again.getPath());
  ASSERT_GE(again.getPath()->size(), 2u);
  EXPECT_EQ(again.getPath()->front(), cPoint(2, 3));
  EXPECT_EQ(again.getPath()->back(), cPoint(9, 3));
  EXPECT_FALSE(again.getItem());
  // A loaded goal has no item yet, and cancelling it then leaves its state as it was.
  again.cancel();
  EXPECT_EQ(again.getState(), 1);
}

TEST_F(GoalTest, WorkerWithoutPathIsSavedOnItsCell) {
  Goal goal(mill_, cGameResources());
  goal.setWorker(hero_);
  goal.setState(Goal::Working);
  cSaveStream saved;
  goal.save(saved, ids_);
  // With no path the hero's cell (2,3) is written as both start and end, so the record keeps its
  // shape. An empty path must give the same bytes as none.
  EXPECT_EQ(saved.bytes(), ints({0, 1, 2, 3, 2, 3, -1, 0, 2, 0}));
  goal.setPath(boost::make_shared<std::vector<cPoint>>());
  cSaveStream again;
  goal.save(again, ids_);
  EXPECT_EQ(again.bytes(), saved.bytes());
}

TEST_F(GoalTest, UpgradeFieldReadsAnyNonzeroAsTrue) {
  cSaveStream stream(ints({0, -1, -1, 0, 0, 7}));
  Goal goal;
  goal.load(stream, units_);
  EXPECT_TRUE(goal.getUpgrade());
}

TEST_F(GoalTest, ATargetThatLeftTheLevelReadsAsGoneAndIsCounted) {
  cSaveStream stream(ints({-1, -1, -1, 0, 0, 0}));
  Goal goal;
  // Wrapped by name rather than passed as units_, because the count of lost units is read from
  // this object after the load.
  const LoadedUnits units(units_);
  goal.load(stream, units);
  // The target is not null, so code that asks it for its state keeps working. The worker's -1
  // means none and is not counted as lost.
  ASSERT_TRUE(goal.getTarget());
  EXPECT_TRUE(goal.getTarget()->isDisappeared());
  EXPECT_EQ(units.lostCount(), 1u);
}

TEST_F(GoalTest, DamagedRecordsAreRefused) {
  // With two units the valid numbers are 0 and 1, so 2 is the first one outside. States run from 0
  // to 2, and a worker has to be there exactly when the state is not 0.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"target is the unit count", ints({2, -1, -1, 0, 0, 0})},
      {"state 3", ints({0, -1, -1, 0, 3, 0})},
      {"waiting goal with a worker", ints({0, 1, 2, 3, 9, 3, -1, 0, 0, 0})},
      {"assigned goal without a worker", ints({0, -1, -1, 0, 1, 0})},
      {"cut short", ints({0, -1, -1, 0, 0})},
      {"path start at the int limit", ints({0, 1, INT32_MAX, 3, 9, 3, -1, 0, 1, 0})},
      {"path end at the int limit", ints({0, 1, 2, 3, 9, INT32_MIN, -1, 0, 1, 0})},
      // Given back to the stock when the goal is dropped or withdrawn.
      {"cost no level holds", ints({0, -1, -1, 1, 2, INT32_MAX, 0, 0})},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    cSaveStream stream(test.bytes);
    Goal goal;
    EXPECT_THROW(goal.load(stream, units_), cSaveFormatError);
  }
}

TEST(Goal, CancelCancelsTheItemOnce) {
  Goal goal;
  // A goal without an item takes a cancel without complaint.
  goal.cancel();
  std::vector<std::string> log;
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(boost::make_shared<test::ProbeItem>("X", log));
  // The composite is started so that the probe is running and has something to cancel.
  composite->start();
  goal.setItem(composite);
  // The first cancel also lets go of the item, so the second finds none and the log shows a single
  // "X cancel".
  goal.cancel();
  goal.cancel();
  EXPECT_FALSE(goal.getItem());
  EXPECT_EQ(log, (std::vector<std::string>{"X start", "X cancel", "X stop"}));
}
