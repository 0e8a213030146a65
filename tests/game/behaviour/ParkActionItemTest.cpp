// ParkActionItem: the tool goes at the start, the hero into the base on the
// first update not paused; and its record.
#include "game/behaviour/ParkActionItem.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "support/game/WalkRig.h"

// Runs a hero through parking by hand: starting the item takes the tool off, an update while
// paused changes nothing, and the first update after resume puts the hero in the base at level 0,
// idle. A goal already waiting in the controller then gets that hero as its worker. The finished
// item is written to bytes and read back against the same unit list.
TEST(ParkActionItem, StartDropsTheToolAndTheUpdateParksTheHero) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(9, 9));
  hero->setLevel(1, USTATE_MOVE, true);
  const UnitPtr tool = rig.addTool(hero);
  auto item = boost::make_shared<ParkActionItem>(hero);
  item->start();
  EXPECT_TRUE(tool->isDisappeared());
  EXPECT_TRUE(hero->getAttaches().empty());
  // A waiting order, which the parked hero is to take.
  rig.level.config.GoalsListLimit = 10;
  // The goal must be queued before the hero parks, as the test expects parking itself to hand it
  // over.
  rig.game.getController().enqueueGoal(rig.add(L"Mill", cPoint(6, 6)), cGameResources(), false);
  ASSERT_EQ(rig.game.getController().getGoals().size(), 1u);
  item->pause();
  item->update();
  EXPECT_FALSE(rig.game.isParked(hero));
  item->resume();
  item->update();
  EXPECT_TRUE(rig.game.isParked(hero));
  EXPECT_EQ(hero->getLevel(), 0);
  EXPECT_EQ(hero->getState(), USTATE_IDLE);
  EXPECT_EQ(rig.game.getController().getGoals().front()->getWorker(), hero) << "parked, it takes the waiting goal";
  EXPECT_FALSE(item->isRunning());

  const std::vector<uint8_t> bytes = test::recordOf(*item, {{rig.base, 0}, {hero, 1}});
  EXPECT_EQ(bytes, (std::vector<uint8_t>{16, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  const auto again = boost::dynamic_pointer_cast<ParkActionItem>(test::readRecord(bytes, {rig.base, hero}));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getHero(), hero);
}
