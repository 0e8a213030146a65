#pragma once
// What the level fuzz targets share: the services a level reads over a data
// folder, and one fresh level under the play state's level view per input,
// cleaned up after as the game cleans up a level it leaves.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/states/PlayState.h"

#include "LevelResumeEntry.h"

namespace fuzz {

// Runs make() on the first call only, after pointing the error log at /tmp.
template <class Make>
void setUpOnce(const Make& make) {
  static const bool done = [&] {
    Engine::setLogFolder(L"/tmp");
    make();
    return true;
  }();
  (void)done;
}

// The file system over data, the resource manager, the constants of
// "sys/constants.xml", with players the players' store, then the configuration.
inline void startLevelServices(const std::string& data, bool players) {
  new Engine::cFileSystem(Engine::toWide(data), "pack");
  new Engine::cResourceManager;
  new Engine::cConstants("sys/constants.xml");
  if (players) new Engine::cProfiles(L"fuzz");
  getGameConfig();
}

// Runs body(game) on a fresh Game; the units' looks and the views go after it.
template <class Body>
void onFreshLevel(const Body& body) {
  CPlayState::instance().makeRootView();
  CPlayState::instance().getLevelView()->show();
  {
    Game game;
    body(game);
  }
  CPlayState::instance().releaseRootView();
  UnitViewDescCache::instance().clear();
  Engine::cView::processDeferredDeletes();
}

// One input of the resume targets: bytes resumed as the player's save on a
// fresh level; no save stays for the next input.
inline void resumeOnFreshLevel(const uint8_t* data, size_t size) {
  onFreshLevel([&](Game& game) { resumeLevelFrom(game, data, size); });
  getGameConfig().deleteSavedGame();
}

} // namespace fuzz
