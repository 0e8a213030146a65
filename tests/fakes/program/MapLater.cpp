// The program's stand-ins of the level-map state and the map's level
// selection until the real ones are in: an empty state.
#include <array>

#include "engine/core/Profiles.h"
#include "game/model/GameConfig.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"

CMapState* CMapState::instance() {
  static CMapState map;
  return &map;
}

void CMapState::Init() {}
void CMapState::Cleanup() {}
void CMapState::Pause() {}
void CMapState::Resume() {}
void CMapState::Update(CGameEngine&) {}
void CMapState::setGameFinished(bool) {}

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
