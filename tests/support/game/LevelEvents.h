#pragma once
// What the level's own goals left among the controller's running items: the
// units falling in, the cataclysms waiting or shaking, the removals at work.
#include <vector>

#include "game/behaviour/GameController.h"

namespace test {

// The units of the running falling-object composites, by registration.
std::vector<UnitPtr> fallingUnits(const GameController& controller);
// How many of them are of the unit type named type (any type for nullptr).
size_t countFalling(const GameController& controller, const wchar_t* type = nullptr);
// The record indexes of the running cataclysm composites, by registration.
std::vector<int> cataclysmIndexes(const GameController& controller);
// How many running items hold an item of kindId whose work target is unit.
size_t countWorkOn(const GameController& controller, int kindId, const UnitPtr& unit);

} // namespace test
