#pragma once
// A level's surroundings for tests of Game: a configuration over a test-made data
// root (with the layouts a level's views load), the play state's level view and
// the stand-ins of the scene and the goal controller, reset for each rig. The
// level itself is made by start() and released before the level view.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "game/model/Point.h"
#include "game/model/Unit.h"
#include "support/game/GameConfigRig.h"

namespace Engine {
class cView;
}
class Game;
class GameConfig;

namespace test {

// files plus the layouts of the free-cell overlay, the obstacle arrow, the
// resource texts, the goal tick, the flying resource texts, the finish salutes
// and the smallest briefing panel, and the tooltips' two layouts unless files
// has them.
GameDataFiles withLevelLayouts(GameDataFiles files);

class LevelRig {
public:
  // settingsXml as GameConfigRig's (the screen size sets the field's size).
  explicit LevelRig(const GameDataFiles& files, const std::string& settingsXml = "");
  ~LevelRig();
  LevelRig(const LevelRig&) = delete;
  LevelRig& operator=(const LevelRig&) = delete;

  // Makes the level (a fresh Game), after stop.
  Game& start();
  // Releases the level (no leave) with the views it made on the level view, and
  // deletes the views queued for deletion.
  void stop();

  int typeId(const wchar_t* name);
  // A unit of the type at the centre of cell, idle, no maximum level.
  UnitPtr add(const wchar_t* type, int level, const cPoint& cell);
  // A free-cell map of the unit's own cells.
  static cUnit::FreeCells cells(std::initializer_list<cPoint> list);

  GameConfigRig rig;
  GameConfig& config;
  Engine::cView* levelView = nullptr;
  std::unique_ptr<Game> game;

private:
  std::vector<Engine::cView*> before_;  // the level view's children before the level
};

} // namespace test
