// ReleaseTargetActionItem: the reservation cleared on the first update not
// paused, and its record.
#include "game/behaviour/ReleaseTargetActionItem.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "support/game/WalkRig.h"

// Shows that a reservation survives start and a paused update, and is cleared by the first update
// after resume, which also ends the item. The finished item is then written and read back with the
// mill as unit 0.
TEST(ReleaseTargetActionItem, ClearsTheReservationOnItsFirstUpdateThatIsNotPaused) {
  test::WalkRig rig;
  const UnitPtr mill = rig.add(L"Mill", cPoint(8, 8));
  mill->reserve(4);
  auto item = boost::make_shared<ReleaseTargetActionItem>(mill);
  item->start();
  item->pause();
  item->update();
  EXPECT_TRUE(mill->isReserved());
  item->resume();
  item->update();
  EXPECT_FALSE(mill->isReserved());
  EXPECT_EQ(mill->getReservation(), 0);
  EXPECT_FALSE(item->isRunning());

  const std::vector<uint8_t> bytes = test::recordOf(*item, {{mill, 0}});
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto again = boost::dynamic_pointer_cast<ReleaseTargetActionItem>(test::readRecord(bytes, {mill}));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getTarget(), mill);
}
