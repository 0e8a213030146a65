#pragma once
// A level for tests of work items: an open field of 20-point cells, a base,
// a hero, tools (one that prepares 5 s and sets a site unit, one without
// preparation or site unit) and targets of each kind a work item serves, all
// with views and the progress bar's layout; frame steps of 0.5 s, the upgrades
// bonus doubling them.

#include <initializer_list>

#include "engine/core/Vector2.h"
#include "game/behaviour/ActionItem.h"
#include "game/model/Point.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"

namespace test {

GameDataFiles workFiles();

class WorkRig {
public:
  WorkRig();
  ~WorkRig();

  UnitPtr add(const wchar_t* type, const cPoint& cell, int level = 0);
  // The hero at cell with a goal for target in state 1, given as the
  // dispatcher gives it.
  UnitPtr heroFor(const UnitPtr& target, const cPoint& cell);
  // A tool of the type attached to the hero.
  UnitPtr tool(const UnitPtr& hero, const wchar_t* type);
  // Way points (offset, angle): (0, 30) 90, (30, 0) 180, (-30, 0) 270, the
  // first count of them.
  static void wayPoints(const UnitPtr& target, size_t count);
  // Sets the work time of the target's upgrade record in force.
  static void workTime(const UnitPtr& target, float seconds);
  int money();
  // Updates the running item until it ends or limit updates were made; answers
  // the updates made.
  static int run(ActionItem& item, int limit = 1000);

  LevelRig level;
  Game& game;
  UnitPtr base;
  host::FakeClock clock;
  StepTimer timer;
};

} // namespace test
