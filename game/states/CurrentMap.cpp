// The current map page from the profile; see CurrentMap.h.
#include "game/states/CurrentMap.h"

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "engine/core/Profiles.h"
#include "game/model/GameConfig.h"
#include "game/states/Map.h"

int getCurrentMap() { return Engine::cProfiles::getProp<int>(L"CurrentMap"); }

void setCurrentMap(int page) { Engine::cProfiles::setProp<int>(L"CurrentMap", page); }

int getCurrentSelectedLevel() { return Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel"); }

int getMapPageOfLevel(int level) {
  const auto& pages = getMapPageTable();
  for (size_t row = 0; row < pages.size(); ++row) {
    if (pages[row].StartIndex <= level && level <= pages[row].EndIndex) return static_cast<int>(row);
  }
  return 0;
}

void updateCurrentMap(int won) {
  // From the level played, not the stored selection: a level continued from
  // the main menu's offer or named on the command line may be another one.
  const int level = cMap::setCurrentSelectedLevel(std::min(won + 1, getGameConfig().LevelsCount - 1));
  try {
    cMap::readPageTable();
  } catch (...) {
    // The result is saved all the same; the page stays as the table had it.
    Engine::logError("updateCurrentMap: the map's pages could not be read: " + Engine::currentExceptionText());
  }
  setCurrentMap(getMapPageOfLevel(level));
}
