// Recording stand-ins of the tooltips, the status panel and the play state's
// level view.
#include <algorithm>

#include "engine/core/String.h"
#include "fakes/FakeLevelScene.h"
#include "game/model/Unit.h"
#include "game/scene/Briefing.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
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

size_t countTooltip(const std::string& prefix) {
  const auto& calls = state().tooltipCalls;
  return std::count_if(calls.begin(), calls.end(),
                       [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; });
}

} // namespace fake_scene

namespace {

void note(const std::string& handler, const boost::shared_ptr<cUnit>& unit) {
  std::string call = handler;
  if (unit) call += " " + Engine::toNarrow(unit->getTypeName());
  fake_scene::state().tooltipCalls.push_back(call);
}

boost::shared_ptr<cUnit> unitOf(Engine::cView* view) {
  auto* unitView = dynamic_cast<cUnitView*>(view);
  return unitView ? unitView->getUnit() : boost::shared_ptr<cUnit>();
}

} // namespace

TooltipManager* TooltipManager::instance() {
  static TooltipManager manager;
  return &manager;
}

void TooltipManager::onUnitPressed(Engine::cView* view) { note("onUnitPressed", unitOf(view)); }
void TooltipManager::onUnitReleased(Engine::cView* view) { note("onUnitReleased", unitOf(view)); }
void TooltipManager::onUpgradeButtonPressed(Engine::cView* view) { note("onUpgradeButtonPressed", unitOf(view)); }
void TooltipManager::onUpgradeButtonReleased(Engine::cView* view) { note("onUpgradeButtonReleased", unitOf(view)); }
void TooltipManager::onBaseAttached(boost::shared_ptr<cUnit> owner) { note("onBaseAttached", owner); }
void TooltipManager::onUnitDisappeared(boost::shared_ptr<cUnit> unit) { note("onUnitDisappeared", unit); }
void TooltipManager::onUnitLevelChanged(boost::shared_ptr<cUnit> unit) { note("onUnitLevelChanged", unit); }
void TooltipManager::showProblemTip(boost::shared_ptr<cUnit> unit, int problem) {
  note("showProblemTip " + std::to_string(problem), unit);
}
void TooltipManager::onUpgradeProblem(boost::shared_ptr<cUnit> unit, int problem) {
  note("onUpgradeProblem " + std::to_string(problem), unit);
}
void TooltipManager::refresh() { ++fake_scene::state().tooltipRefreshes; }
void TooltipManager::reset() { note("reset", nullptr); }

cStatusPanel* getStatusPanel() {
  static cStatusPanel panel;
  return fake_scene::state().statusPanel ? &panel : nullptr;
}

void cStatusPanel::updateResources() { ++fake_scene::state().updateResources; }
void cStatusPanel::playResourceEffects(const cGameResources& resources) {
  fake_scene::state().resourceEffects.push_back(resources);
}
void cStatusPanel::updateAims() { ++fake_scene::state().updateAims; }
void cStatusPanel::updateTime() { ++fake_scene::state().updateTime; }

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
