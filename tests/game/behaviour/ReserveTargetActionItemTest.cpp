// ReserveTargetActionItem: the reservation on the first update not paused, and
// its record.
#include "game/behaviour/ReserveTargetActionItem.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "support/game/WalkRig.h"

// Checks when a reservation is made and how it is stored. The item reserves nothing at start or
// while paused, however often it is updated; the first update after resume sets the code, tells
// the finished handler once and ends the item.
TEST(ReserveTargetActionItem, ReservesOnItsFirstUpdateThatIsNotPaused) {
  test::WalkRig rig;
  const UnitPtr mill = rig.add(L"Mill", cPoint(8, 8));
  auto item = boost::make_shared<ReserveTargetActionItem>(mill, 1);
  int finished = 0;
  item->connectFinished([&](ActionItemPtr) { ++finished; });
  item->start();
  item->pause();
  for (int i = 0; i < 3; ++i) item->update();
  EXPECT_FALSE(mill->isReserved());
  EXPECT_TRUE(item->isRunning());
  item->resume();
  item->update();
  EXPECT_TRUE(mill->isReserved());
  EXPECT_EQ(mill->getReservation(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(item->isRunning());
}

TEST(ReserveTargetActionItem, RecordHoldsCodeThenTarget) {
  test::WalkRig rig;
  const UnitPtr mill = rig.add(L"Mill", cPoint(8, 8));
  ReserveTargetActionItem item(mill, 0x0102);
  // The code 0x0102 has two different bytes, so a swapped byte order would show: it is stored as
  // 2, 1, 0, 0, ahead of the target's number.
  const std::vector<uint8_t> bytes = test::recordOf(item, {{rig.base, 0}, {mill, 1}});
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0}));
  const auto again = boost::dynamic_pointer_cast<ReserveTargetActionItem>(test::readRecord(bytes, {rig.base, mill}));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getTarget(), mill);
  EXPECT_EQ(again->getCode(), 0x0102);
}
