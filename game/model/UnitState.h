#pragma once
// eUnitState: what a unit is doing, the value that picks its picture. The names
// are the texts by which view descriptions refer to the states, indexed by value.

#include <cstdint>

enum eUnitState : int32_t {
  USTATE_IDLE = 0,
  USTATE_UPGRADE = 1,
  USTATE_PRODUCE = 2,
  USTATE_MOVE = 3,
  USTATE_CARRY = 4,
  USTATE_HARVEST = 5,
  USTATE_DESTROY = 6,
  USTATE_FALLING = 7,
  USTATE_HIDDEN = 8,
  USTATE_PREPARE = 9,
  USTATE_MOVE_TO = 10,
  USTATE_MOVE_BACK = 11,
  USTATE_FIRE_IDLE = 12,
  USTATE_FIRE_DESTROY = 13,
  USTATE_AFTER_FIRE = 14,
  USTATE_DAMAGE_IDLE = 15,
  USTATE_DAMAGE_REPAIR = 16,
};

constexpr int kUnitStateCount = 17;

// "idle", "upgrade", ... "damageRepair", in value order.
extern const wchar_t* const kUnitStateNames[kUnitStateCount];
