// Fuzz target: a level file (one can be named on the command line, and a
// per-user copy replaces the shipped one) read by the fresh start over any
// document: the root's settings, the buildings and the initial stock. Every
// refusal must be a data error (a narrow text, an engine string among them, or
// a wide one, as the game's entry reports them), never a crash or a hang. The
// level runs on the game's own goal controller, with no window or scene drawn.
// Refusals are not logged here, to keep the runs fast: the seeds are replayed
// through the same entry (LevelStartEntry.h) by LevelStartSeedsTest, which
// names the check each seed reaches.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/states/PlayState.h"

#include "FuzzDataRoot.h"
#include "FuzzLevel.h"
#include "LevelStartEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A data root of its own with a configuration of every kind of unit, the
  // services over it, and the configuration.
  fuzz::setUpOnce([] {
    const std::string folder = fuzz::dataRoot("levelstart") + "/data";
    fuzz::writeFile(folder + "/sys/constants.xml", "<constants><game app_directory=\"fuzz\"/></constants>");
    for (const auto& file : fuzz::levelStartFiles()) fuzz::writeFile(folder + "/" + file.first, file.second);
    fuzz::writeLevelLayouts(folder);
    fuzz::startLevelServices(folder, false);
  });
  fuzz::onFreshLevel([&](Game& game) { fuzz::startLevelFrom(game, data, size); });
  return 0;
}
