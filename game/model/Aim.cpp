// An aim of the level.
#include "game/model/Aim.h"

Aim::Aim(int32_t type, const UnitPtr& unit) : Type(type), Unit(unit), UnitTypeId(unit ? unit->getTypeId() : -1) {}
