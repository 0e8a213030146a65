#pragma once
// A level for the production tests: resources Money (id 0), Steel (1) and
// Brick (2); a base paying 3 Money a tick; a plant whose levels run 2 s for 4
// Steel (0), 0 s for 1 Steel (1), 1 s for Money 0 and Steel 3 (2), 1 s for
// nothing (3) and 1 s for Brick, which no pile type bears (4); a mill of
// AutoProduceTime 3 (level 0, 2 Steel a run, 1 Money a tick) and 1 (level 1);
// a quest unit (1 Steel a run, 2 Money a tick); the pile types Steel and Money.
// Plants, mills and quests show bars (0 to 100); kMillBonusSpeed is 4; the
// sound table knows "auto_give_resource"; frames last 0.25 s.

#include "game/model/Point.h"
#include "game/model/Unit.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"

class ActionItem;

namespace test {

class ProductionLevel {
public:
  ProductionLevel();

  // A unit of the type at cell, its production offset (10, 5).
  UnitPtr add(const wchar_t* type, int level, const cPoint& cell = cPoint(4, 4));
  int resource(const wchar_t* name);
  // The first unit the producer holds, or none.
  static UnitPtr pileOf(const UnitPtr& unit);
  // The item's bar value, -1 without a bar.
  static float barValue(const ActionItem& item);
  int money();

  LevelRig rig;
  Game& game;
  host::FakeClock clock;
  StepTimer timer;
};

} // namespace test
