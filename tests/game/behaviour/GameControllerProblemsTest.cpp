// GameController: the problem and the cost of the unit kinds and states the
// first table leaves out: units after a fire and damaged ones waiting
// (states 14 and 15), a damaged unit's repair, and the kinds barrier,
// barrierroad, quest, animal and bonus.
#include "game/behaviour/GameController.h"

#include <functional>
#include <gtest/gtest.h>

#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "support/game/LevelRig.h"

namespace {

// Gives the recipes amounts that tell them apart, so the cost alone shows which one the controller
// read. A road at level 0 takes 3 Steel to upgrade but 2 Money to repair; a plant at level 1 takes
// 6 Money as supply but 4 Steel as repair. A type with a second, empty level has a top level where
// no upgrade is left.
test::GameDataFiles problemFiles() {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Hero\" Category=\"hero\"/>"
      "<Unit Name=\"Road\" Category=\"road\"><Upgrades>"
      "<L><UpIn><R Name=\"Steel\" Count=\"3\"/></UpIn><RepairRes><R Name=\"Money\" Count=\"2\"/></RepairRes></L>"
      "<L/></Upgrades></Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades>"
      "<L><UpIn><R Name=\"Money\" Count=\"5\"/></UpIn></L>"
      "<L><ResIn><R Name=\"Money\" Count=\"6\"/></ResIn><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut>"
      "<RepairRes><R Name=\"Steel\" Count=\"4\"/></RepairRes></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Fence\" Category=\"barrier\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"2\"/>"
      "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"Lane\" Category=\"barrierroad\"><Upgrades><L><UpIn><R Name=\"Steel\" Count=\"1\"/></UpIn></L>"
      "<L/></Upgrades></Unit>"
      "<Unit Name=\"Well\" Category=\"quest\"><Upgrades><L><UpIn><R Name=\"Money\" Count=\"3\"/></UpIn></L>"
      "<L/></Upgrades></Unit>"
      "<Unit Name=\"Cow\" Category=\"animal\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"1\"/></ResIn></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"BonusSpeedMan\" Category=\"bonus\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"500\"/>"
      "<R Name=\"Steel\" Count=\"2\"/></ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "</Units>";
  return test::withLevelLayouts(files);
}

} // namespace

TEST(GameControllerProblems, KindsAndStatesTheFirstTableLeavesOut) {
  test::LevelRig level(problemFiles());
  Game& game = level.start();
  // Zeroes the flags of the grid's rectangle before units are placed on it.
  game.getPathGrid().setRectFlags(cPoint(0, 0), cPoint(20, 10), 0);
  const UnitPtr base = level.add(L"Base", 0, cPoint(2, 3));
  base->attachUnit(level.add(L"Hero", 0, cPoint(1, 1)));
  const int money = getGameConfig().getResourceNames().getId(L"Money");
  const int steel = getGameConfig().getResourceNames().getId(L"Steel");
  // A stock of 100 each covers the costs in the table except the bonus's 500 Money, which makes
  // that row the one short of resources.
  game.getStock().insert(money, 100);
  game.getStock().insert(steel, 100);

  // Builds a prepare step that marks the unit damaged and then sets the state. The state comes
  // last so that the row's value stands whatever the damage mark does to it.
  const auto damaged = [](eUnitState state) {
    return [state](const UnitPtr& u) {
      u->setDamaged(true);
      u->setState(state);
    };
  };
  // One row is a unit, the change made to it, and the answer and cost expected from
  // getUnitProblem(). The cost is filled in even when the answer is NotEnoughResources or
  // NothingToDo; only the Busy row leaves it as passed.
  const struct {
    const char* name;
    const wchar_t* type;
    int level;
    std::function<void(const UnitPtr&)> prepare;
    UnitProblem answer;
    int costMoney, costSteel;  // -1: the cost stays as passed
  } cases[] = {
      {"road after a fire (state 14)", L"Road", 0, [](const UnitPtr& u) { u->setState(USTATE_AFTER_FIRE); },
       UnitProblem::None, 0, 3},
      {"damaged road waiting (state 15): its repair", L"Road", 0, damaged(USTATE_DAMAGE_IDLE), UnitProblem::None, 2, 0},
      {"damaged plant: the repair, not the supply", L"Plant", 1, damaged(USTATE_IDLE), UnitProblem::None, 0, 4},
      {"damaged road at work", L"Road", 0, damaged(USTATE_UPGRADE), UnitProblem::Busy, -1, -1},
      {"barrier: its supply", L"Fence", 0, nullptr, UnitProblem::None, 2, 0},
      {"barrierroad: its upgrade", L"Lane", 0, nullptr, UnitProblem::None, 0, 1},
      {"barrierroad at its top level", L"Lane", 1, nullptr, UnitProblem::NothingToDo, 0, 0},
      {"quest: its upgrade", L"Well", 0, nullptr, UnitProblem::None, 3, 0},
      {"quest done", L"Well", 1, nullptr, UnitProblem::NothingToDo, 0, 0},
      {"animal: its supply", L"Cow", 0, nullptr, UnitProblem::None, 1, 0},
      {"bonus beyond the stock", L"BonusSpeedMan", 0, nullptr, UnitProblem::NotEnoughResources, 500, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The rows share one cell, so each unit has to leave the level before the next row places its
    // own.
    const UnitPtr unit = level.add(test.type, test.level, cPoint(9, 3));
    if (test.prepare) test.prepare(unit);
    cGameResources cost;
    // The 99 Money is a marker. A cost that is filled in must replace it, not add to it: the road
    // after a fire ends at 0 Money and 3 Steel, while the busy road still shows 99.
    cost.insert(money, 99);
    cPoint cell(-5, -5);
    // Asks about the unit directly, without a click, so no goal is made and the stock stays the
    // same for the next row.
    EXPECT_EQ(game.getController().getUnitProblem(unit, cost, &cell), test.answer);
    if (test.costMoney < 0) {
      // A negative amount in the row stands for an untouched cost, so the marker must still be
      // there.
      EXPECT_EQ(cost.getAmount(money), 99);
    } else {
      EXPECT_EQ(cost.getAmount(money), test.costMoney);
      EXPECT_EQ(cost.getAmount(steel), test.costSteel);
    }
    unit->disappear();
  }
}
