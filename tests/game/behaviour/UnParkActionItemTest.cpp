// UnParkActionItem: a hero leaves the base for the first cell of its goal's
// path, or stays on its own cell when that path is empty; and its record.
#include "game/behaviour/UnParkActionItem.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "support/ThrownText.h"
#include "support/game/WalkRig.h"

// The last two rows throw, yet the state, parking and cell are checked for them as well: the hero
// is already out of the base and idle when the goal or its path is found missing.
TEST(UnParkActionItem, HeroLeavesTheBaseForItsPathsFirstCell) {
  const struct {
    const char* name;
    bool goal;
    PathPtr path;
    std::string thrown;
    cPoint cell;
  } cases[] = {
      {"path", true, test::WalkRig::path({{3, 2}, {4, 2}}), "(no exception)", cPoint(3, 2)},
      {"empty path: already on the arrival cell", true, test::WalkRig::path({}), "(no exception)", cPoint(1, 1)},
      {"no goal", false, PathPtr(), "UnParkActionItem::finish(): hero has not active goal", cPoint(1, 1)},
      {"goal without path", true, PathPtr(), "UnParkActionItem::finish(): goal has not path to dst unit",
       cPoint(1, 1)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    test::WalkRig rig;
    rig.game.getBaseExitPoint() = Engine::cVector2(6, 9);
    const UnitPtr hero = rig.add(L"Hero", cPoint(7, 7));
    rig.game.parkUnit(hero);
    ASSERT_EQ(hero->getCell(), cPoint(1, 1));
    // Hidden beforehand, so that the idle state found below can only come from the item.
    hero->setState(USTATE_HIDDEN);
    if (test.goal) {
      auto goal = boost::make_shared<Goal>(rig.base, cGameResources());
      goal->setPath(test.path);
      hero->setGoal(goal);
    }
    auto item = boost::make_shared<UnParkActionItem>(hero);
    item->start();
    EXPECT_EQ(test::thrownText([&] { item->update(); }), test.thrown);
    EXPECT_EQ(hero->getState(), USTATE_IDLE);
    EXPECT_FALSE(rig.game.isParked(hero));
    EXPECT_EQ(hero->getCell(), test.cell);
    // Offset and end are checked just for the rows that finish. With the path {3,2}, {4,2} the
    // hero stands on cell (3, 2) at the base exit point's offset (6, 9); with an empty path it has
    // the same offset on (1, 1).
    if (test.thrown == "(no exception)") {
      EXPECT_EQ(hero->getCellOffset(), Engine::cVector2(6, 9));
      EXPECT_FALSE(item->isRunning());
    }
  }
}

TEST(UnParkActionItem, ReadBackIsKind17Again) {
  test::WalkRig rig;
  const UnitPtr hero = rig.add(L"Hero", cPoint(7, 7));
  auto item = boost::make_shared<UnParkActionItem>(hero);
  item->start();
  const std::vector<uint8_t> bytes = test::recordOf(*item, {{hero, 0}});
  // Kind 17 in four bytes, low byte first, then the running byte at index 4. The hero's id comes
  // last and is zero because the map gives it id 0.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{17, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  const ActionItemPtr again = test::readRecord(bytes, {hero});
  ASSERT_TRUE(boost::dynamic_pointer_cast<UnParkActionItem>(again));
  EXPECT_EQ(again->getKindId(), 17);
  EXPECT_TRUE(again->isRunning());
  EXPECT_EQ(test::recordOf(*again, {{hero, 0}}), bytes);
}
