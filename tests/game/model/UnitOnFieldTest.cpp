// cUnit on the level's field: the cell taken from where the unit's view is drawn.
#include "game/model/Unit.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/behaviour/BaseActionsItem.h"
#include "game/model/Game.h"
#include "game/scene/UnitView.h"
#include "support/game/LevelRig.h"
#include "support/game/ProbeItem.h"

namespace {

// Places a hero in a running level, moves only its view and lets syncCellFromView bring the model
// up to date. The call has to set cell and offset, report one move, and drop the homeward item if
// there is one. Both cases share the level, each with its own hero.
test::GameDataFiles fieldFiles() {
  test::GameDataFiles files;
  files.units = "<Units><Unit Name=\"hero\" Category=\"hero\"/></Units>";
  return test::withLevelLayouts(files);
}

} // namespace

TEST(UnitOnField, SyncCellFromViewTakesTheCellUnderTheView) {
  test::LevelRig level(fieldFiles());
  Game& game = level.start();
  for (bool homeward : {true, false}) {
    SCOPED_TRACE(homeward ? "walking home" : "no homeward item");
    const UnitPtr hero = level.add(L"hero", 0, cPoint(2, 2));
    std::vector<std::string> log;
    auto walk = boost::make_shared<BaseActionsItem>();
    walk->addItem(boost::make_shared<test::ProbeItem>("W", log));
    int cancelled = 0;
    // Without a homeward item the walk is neither started nor given to the hero, so the count
    // stays 0 and the log empty.
    walk->connectCancelled([&](ActionItemPtr) { ++cancelled; });
    if (homeward) {
      walk->start();
      hero->setHomewardItem(walk);
    }
    int moved = 0;
    auto watch = hero->connectMoved([&](UnitPtr) { ++moved; });
    // The view is drawn (3, -2) away from the point of cell (6, 4), and that remainder must come
    // back as the cell offset.
    const Engine::cVector2 drawn = game.cellToScreen(cPoint(6, 4)) + Engine::cVector2(3.0f, -2.0f);
    hero->getView()->setPosition(drawn);
    hero->syncCellFromView();
    EXPECT_EQ(hero->getCell(), cPoint(6, 4));
    EXPECT_EQ(hero->getCellOffset(), Engine::cVector2(3.0f, -2.0f));
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(hero->getHomewardItem());
    EXPECT_EQ(cancelled, homeward ? 1 : 0);
    EXPECT_EQ(log, homeward ? (std::vector<std::string>{"W start", "W cancel", "W stop"}) : std::vector<std::string>());
  }
}
