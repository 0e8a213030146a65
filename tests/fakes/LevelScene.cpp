// Stand-ins of the level map's selection and page table for the level model.
#include "engine/core/Profiles.h"
#include "game/model/GameConfig.h"
#include "game/states/Map.h"

int cMap::setCurrentSelectedLevel(int level) {
  const int count = getGameConfig().LevelsCount;
  if (level >= count) return count - 1;
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", level);
  return level;
}

std::array<MapPageRecord, 6>& getMapPageTable() {
  static std::array<MapPageRecord, 6> table;
  return table;
}
