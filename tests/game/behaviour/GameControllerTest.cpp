// GameController: why a unit cannot be served now and what serving it costs.
#include "game/behaviour/GameController.h"

#include <functional>
#include <gtest/gtest.h>

#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "support/game/LevelRig.h"

namespace {

// Each price is a different number, so the cost that comes back tells which entry was read: 3 and
// 4 for building the road and the mill, 5 for the plant's build, 6 for its supply, 7 for the pile
// and 8 for the fire.
test::GameDataFiles gameFiles() {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>";
  files.units =
      "<Units>"
      "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Hero\" Category=\"hero\"/>"
      "<Unit Name=\"Road\" Category=\"road\"><Upgrades>"
      "<L><UpIn><R Name=\"Steel\" Count=\"3\"/></UpIn></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades>"
      "<L><UpIn><R Name=\"Money\" Count=\"4\"/></UpIn></L>"
      "<L><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut></L><L/></Upgrades></Unit>"
      "<Unit Name=\"Plant\" Category=\"plant\"><Upgrades>"
      "<L><UpIn><R Name=\"Money\" Count=\"5\"/></UpIn></L>"
      "<L><ResIn><R Name=\"Money\" Count=\"6\"/></ResIn><ResOut><R Name=\"Steel\" Count=\"1\"/></ResOut></L>"
      "<L/></Upgrades></Unit>"
      "<Unit Name=\"Pile\" Category=\"resource\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"7\"/></ResIn></L>"
      "</Upgrades></Unit>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L><ResIn><R Name=\"Money\" Count=\"8\"/>"
      "</ResIn></L></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "</Units>";
  return test::withLevelLayouts(files);
}

class GameControllerTest : public ::testing::Test {
protected:
  // Sets up a case in which nothing stands in the way: open cells, a hero attached to the base,
  // and 100 of both resources, more than any price above. A test then adds the one hindrance it is
  // about.
  GameControllerTest() : level_(gameFiles()), game_(level_.start()) {
    game_.getPathGrid().setRectFlags(cPoint(0, 0), cPoint(20, 10), 0);
    base_ = level_.add(L"Base", 0, cPoint(2, 3));
    hero_ = level_.add(L"Hero", 0, cPoint(1, 1));
    base_->attachUnit(hero_);
    money_ = getGameConfig().getResourceNames().getId(L"Money");
    steel_ = getGameConfig().getResourceNames().getId(L"Steel");
    game_.getStock().insert(money_, 100);
    game_.getStock().insert(steel_, 100);
  }

  test::LevelRig level_;
  // Belongs to level_, which is declared first and so is started before this reference is bound
  // and outlives it.
  Game& game_;
  UnitPtr base_, hero_;
  int money_ = 0, steel_ = 0;
};

} // namespace

// Rows run in order on one game. The burning base row leaves the shared base burning, so the plain
// base row has to come before it. The two top-level roads differ in cost: at level 1 the entry is
// empty and gives 0, while a maximum of 0 still reports the Steel 3 of level 0.
TEST_F(GameControllerTest, UnitProblemAnswersAndCosts) {
  const struct {
    const char* name;
    const wchar_t* type;  // null: the level's base
    int level;
    std::function<void(const UnitPtr&)> prepare;
    UnitProblem answer;
    int costMoney, costSteel;  // -1: the cost stays as passed
  } cases[] = {
      {"hero", L"Hero", 0, nullptr, UnitProblem::NothingToDo, -1, -1},
      {"burning hero", L"Hero", 0, [](const UnitPtr& u) { u->setBurning(true); }, UnitProblem::NothingToDo, -1, -1},
      {"upgrading", L"Road", 0, [](const UnitPtr& u) { u->setState(USTATE_UPGRADE); }, UnitProblem::Busy, -1, -1},
      {"producing", L"Mill", 1, [](const UnitPtr& u) { u->setState(USTATE_PRODUCE); }, UnitProblem::Busy, -1, -1},
      {"reserved", L"Road", 0, [](const UnitPtr& u) { u->reserve(1); }, UnitProblem::Reserved, -1, -1},
      {"base", nullptr, 0, nullptr, UnitProblem::NothingToDo, -1, -1},
      {"burning base", nullptr, 0,
       [](const UnitPtr& u) {
         // The base has no price of its own, so the 8 expected here comes from the FakeFireBarrier
         // entry.
         u->setBurning(true);
         u->setState(USTATE_FIRE_IDLE);
       },
       UnitProblem::None, 8, 0},
      {"road", L"Road", 0, nullptr, UnitProblem::None, 0, 3},
      {"road at its top level", L"Road", 1, nullptr, UnitProblem::NothingToDo, 0, 0},
      {"road at its maximum level", L"Road", 0, [](const UnitPtr& u) { u->setMaxLevel(0); },
       UnitProblem::NothingToDo, 0, 3},
      {"mill without output", L"Mill", 0, nullptr, UnitProblem::None, 4, 0},
      {"mill without a pile", L"Mill", 1, nullptr, UnitProblem::None, -1, -1},
      {"plant without output", L"Plant", 0, nullptr, UnitProblem::None, 5, 0},
      {"plant with output", L"Plant", 1, nullptr, UnitProblem::None, 6, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const UnitPtr unit = test.type ? level_.add(test.type, test.level, cPoint(9, 3)) : base_;
    if (test.prepare) test.prepare(unit);
    cGameResources cost;
    // No row expects 99, so finding it afterwards proves the cost was not touched. Where a cost is
    // expected, the 99 must be gone, which shows that the old content is replaced and not added
    // to.
    cost.insert(money_, 99);
    cPoint cell(-5, -5);
    EXPECT_EQ(game_.getController().getUnitProblem(unit, cost, &cell), test.answer);
    if (test.costMoney < 0) {
      EXPECT_EQ(cost.getAmount(money_), 99);
    } else {
      EXPECT_EQ(cost.getAmount(money_), test.costMoney);
      EXPECT_EQ(cost.getAmount(steel_), test.costSteel);
    }
    // The way is open in all rows, so the cell must keep its odd starting value whatever the
    // answer.
    EXPECT_EQ(cell, cPoint(-5, -5));
  }
}

TEST_F(GameControllerTest, MillAnswersForItsPile) {
  const UnitPtr mill = level_.add(L"Mill", 1, cPoint(9, 3));
  const UnitPtr pile = level_.add(L"Pile", 0, cPoint(9, 3));
  // With a pile attached, the question about the mill is answered from the pile: the cost is the
  // pile's 7, and a reservation on the pile alone makes the mill Reserved.
  mill->attachUnit(pile);
  cGameResources cost;
  cPoint cell;
  EXPECT_EQ(game_.getController().getUnitProblem(mill, cost, &cell), UnitProblem::None);
  EXPECT_EQ(cost.getAmount(money_), 7);
  pile->reserve(1);
  EXPECT_EQ(game_.getController().getUnitProblem(mill, cost, &cell), UnitProblem::Reserved);
}

// Hindrances pile up and none is taken away, so each new answer shows which one is looked at
// first. With no hero the answer is NoFreeHero; an empty stock against a price of 7 then outranks
// it, and a blocked way outranks both.
TEST_F(GameControllerTest, PathComesBeforeStockAndStockBeforeHero) {
  const UnitPtr pile = level_.add(L"Pile", 0, cPoint(9, 3));
  GameController& controller = game_.getController();
  cGameResources cost;
  cPoint cell;
  base_->getAttaches().clear();
  EXPECT_EQ(controller.getUnitProblem(pile, cost, &cell), UnitProblem::NoFreeHero);
  game_.getStock().clear();
  EXPECT_EQ(controller.getUnitProblem(pile, cost, &cell), UnitProblem::NotEnoughResources);
  // Closes column 6 over the full height of the opened area, between the base at column 2 and the
  // pile at column 9.
  game_.getPathGrid().setRectFlags(cPoint(6, 0), cPoint(6, 10), 0xffff);
  EXPECT_EQ(controller.getUnitProblem(pile, cost, &cell), UnitProblem::NoPath);
  // This is the answer that fills in the cell; the table test shows it left alone where the way is
  // open.
  EXPECT_NE(cell, cPoint());
}
