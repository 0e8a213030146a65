#pragma once
// What the stand-ins of the level scene (tooltips, status panel, obstacle arrow)
// and of the play state were asked, for the level model's tests.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"

#include "game/model/GameResources.h"

namespace Engine {
class cView;
}

namespace fake_scene {

struct State {
  // "<handler> <unit type name>" per tooltip call, in order.
  std::vector<std::string> tooltipCalls;
  bool statusPanel = true;  // getStatusPanel answers null when false
  int updateResources = 0;
  int updateAims = 0;
  int updateTime = 0;
  std::vector<cGameResources> resourceEffects;
  Engine::cView* levelView = nullptr;  // CPlayState::getLevelView
  bool levelRunning = false;           // CPlayState::isLevelRunning
  int tooltipRefreshes = 0;
  // Play state: every briefing shown, level results stored, levels advanced.
  std::vector<std::string> briefingsShown;
  int levelResults = 0;
  int advances = 0;
};

State& state();
// Forgets everything; the level view goes back to none.
void reset();
// How many tooltip calls start with prefix.
size_t countTooltip(const std::string& prefix);

} // namespace fake_scene
