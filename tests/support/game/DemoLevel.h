#pragma once
// A small level of the project's own with the configuration it needs: every kind
// of building, a flood barrier, a burning and a damaged house, a resource pile,
// tutorial tips, a cataclysm and a field of free cells. For the fresh-start
// tests, the benchmark and the fuzz target's seed.

#include <string>

#include "support/game/GameConfigRig.h"

namespace test {

// Game.xml, StartPoint.xml, Resources.xml and Units.xml of the demo level, with
// the level itself (free cells for a field of width x height) as Levels/n1.xml
// and the layouts a level's views load.
GameDataFiles demoLevelFiles(int width = 41, int height = 31);

// The level file: free cells over the field's inner part of width x height cells.
std::string demoLevel(int width = 41, int height = 31);

} // namespace test
