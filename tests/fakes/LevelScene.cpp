// Recording stand-ins of the play state and its level view, the briefing view,
// flying texts, finish salutes and the map.
#include <algorithm>

#include "engine/core/String.h"
#include "fakes/FakeLevelScene.h"
#include "game/model/Unit.h"
#include "game/scene/Briefing.h"
#include "game/scene/FinishLevelSaluts.h"
#include "game/scene/FlyingIconText.h"
#include "game/scene/UnitView.h"
#include "engine/core/Profiles.h"
#include "game/model/GameConfig.h"
#include "game/states/Map.h"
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

cBriefing* CPlayState::getBriefing() {
  static cBriefing briefing;
  return &briefing;
}

void cBriefing::loadBriefData(const Engine::XmlNodePtr& node) {
  fake_scene::state().briefings.push_back(std::to_wstring(node ? node->getChildCount() : 0));
}

cFlyingIconText::cFlyingIconText(Engine::cView* parent, const Engine::cVector2& position, const std::wstring& text,
                                 int resourceId, bool scatter, const std::string& layout)
    : Engine::cView(parent) {
  fake_scene::state().flyingTexts.push_back({position, text, resourceId, scatter, layout});
}

void CPlayState::showBriefing(const std::string& briefId) { fake_scene::state().briefingsShown.push_back(briefId); }
void CPlayState::saveLevelResult() { ++fake_scene::state().levelResults; }
void CPlayState::advanceLevel() { ++fake_scene::state().advances; }
bool CPlayState::isLevelRunning() { return fake_scene::state().levelRunning; }

cFinishLevelSaluts::cFinishLevelSaluts(Engine::cView* parent, const std::string&) : Engine::cView(parent) {
  fake_scene::state().salutes.push_back(parent);
}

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
