#pragma once
// Aim: one thing a level asks of the player, made from a building's TargetType.
// It observes its unit weakly: a unit that is gone counts as done.

#include <cstdint>
#include <string>

#include <boost/weak_ptr.hpp>

#include "game/model/Unit.h"

class Aim {
public:
  Aim() = default;
  // Keeps the unit weakly and copies its type id; done false, texts empty.
  Aim(int32_t type, const UnitPtr& unit);

  int32_t Type = 0;
  boost::weak_ptr<cUnit> Unit;
  int32_t UnitTypeId = -1;
  bool Done = false;
  std::string BriefId;
  std::string GoalCategory;
};
