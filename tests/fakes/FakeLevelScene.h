#pragma once
// What the stand-ins of the level scene and of the play state were asked, for
// the level model's tests.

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
  Engine::cView* levelView = nullptr;  // CPlayState::getLevelView
  bool levelRunning = false;           // CPlayState::isLevelRunning
  // Play state: every briefing shown, level results stored, levels advanced.
  std::vector<std::string> briefingsShown;
  int levelResults = 0;
  int advances = 0;
};

State& state();
// Forgets everything; the level view goes back to none.
void reset();

} // namespace fake_scene
