#pragma once
// A level for tests of walking units: an open field of 41 x 31 cells of 20
// points, a base, heroes walking 1.7 cells a second (workers 1.3), tools of kind
// "attach" kept 15 points behind, and a frame step the test sets.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Vector2.h"
#include "game/behaviour/ActionItem.h"
#include "game/model/Path.h"
#include "game/model/Point.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"

namespace test {

GameDataFiles walkFiles();

// An item's record, and an item read back from one through the factory.
std::vector<uint8_t> recordOf(ActionItem& item, const ActionItem::UnitIds& ids);
ActionItemPtr readRecord(const std::vector<uint8_t>& bytes, const ActionItem::Units& units);

class WalkRig {
public:
  explicit WalkRig(float step = 1.0f / 60.0f);

  // A unit of the type at the centre of cell (plus offset).
  UnitPtr add(const wchar_t* type, const cPoint& cell, const Engine::cVector2& offset = Engine::cVector2());
  // A tool attached to the hero, standing where the hero stands.
  UnitPtr addTool(const UnitPtr& hero);
  static PathPtr path(std::initializer_list<cPoint> cells);
  // Where the unit is on the field: its cell's centre plus its in-cell offset.
  Engine::cVector2 position(const UnitPtr& unit) const;
  // Updates a running item until it stops running or limit updates were made;
  // answers the updates made.
  static int run(ActionItem& item, int limit = 100000);

  LevelRig level;
  Game& game;
  UnitPtr base;
  host::FakeClock clock;
  StepTimer timer;
};

} // namespace test
