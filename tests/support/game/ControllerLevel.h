#pragma once
// A level for the goal controller's tests: an open field, a base with its
// parking, and unit types of every kind an order can name (with tools for fire,
// damage and the fence, a pile a mill produces, a barn animals are brought to
// and a hospital for saved ones). Heroes are added parked; the stock holds 100
// Money and 100 Steel.

#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "game/model/GameResources.h"
#include "game/model/Point.h"
#include "game/model/Unit.h"
#include "support/game/LevelRig.h"

class Game;
class GameController;

namespace test {

class ControllerLevel {
public:
  ControllerLevel();

  // A unit of the type at the centre of cell (idle, no maximum level).
  UnitPtr add(const wchar_t* type, int level, const cPoint& cell) { return rig.add(type, level, cell); }
  // A hero parked at the base (which hands out the waiting goals).
  UnitPtr parkedHero();
  // A hero on the field at cell carrying a tool of the type.
  UnitPtr heroWithTool(const cPoint& cell, const wchar_t* tool);
  // Blocks the column x of the path grid from row 0 to row 12.
  void wall(int x);
  // An aim that nothing fulfils (a road at cell to raise to level 1), so the
  // level goes on after a delivery or an upgrade.
  void keepOpen(const cPoint& cell);
  // The stock's amount of Money.
  int money();
  cGameResources money(int amount);
  int typeId(const wchar_t* name) { return rig.typeId(name); }
  bool tickShown(const UnitPtr& unit);

  LevelRig rig;
  Game& game;
  GameController& controller;
  UnitPtr base;
  // Every verdict the controller signalled, oldest first: "unit <problem> <type>"
  // for a click, "upgrade <problem> <type>" for an upgrade order.
  std::vector<std::string> problems;

private:
  boost::signals2::scoped_connection unitProblems_;
  boost::signals2::scoped_connection upgradeProblems_;
};

} // namespace test
