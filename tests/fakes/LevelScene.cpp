// Recording stand-ins of the play state and its level view, the briefing view,
// flying texts, finish salutes and the map.
#include <algorithm>

#include "engine/core/String.h"
#include "fakes/FakeLevelScene.h"
#include "game/model/Unit.h"
#include "game/scene/Briefing.h"
#include "game/scene/UnitView.h"
#include "engine/core/Profiles.h"
#include "game/model/GameConfig.h"
#include "game/states/Map.h"
#include "game/states/BriefState.h"
#include "game/states/PlayState.h"

namespace fake_scene {

State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

} // namespace fake_scene


CPlayState& CPlayState::instance() {
  static CPlayState state;
  return state;
}

Engine::cView* CPlayState::getLevelView() { return fake_scene::state().levelView; }

cBriefing* CPlayState::getBriefing() { return BriefState::instance()->getView(); }

void CPlayState::showBriefing(const std::string& briefId) { fake_scene::state().briefingsShown.push_back(briefId); }
void CPlayState::saveLevelResult() { ++fake_scene::state().levelResults; }
void CPlayState::advanceLevel() { ++fake_scene::state().advances; }
bool CPlayState::isLevelRunning() { return fake_scene::state().levelRunning; }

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
