// Fuzz target: the level save read back by the resume over the game's own
// generated data tree (the build's Data folder), so that saves of the shipped
// levels, with their goals, quakes, floods and walks under way, get past the
// first checks. The seeds (fuzz/corpus/shippedlevelresumefuzz/) are saves taken
// in the middle of each shipped level's scripted play; ShippedLevelsPlayTest
// writes them anew when QM_WRITE_RESUME_SEEDS names a folder, and checks that
// each one still resumes. Any bytes must end in a resumed level or a refusal,
// never a crash, a hang or an allocation larger than the file calls for.
#include <cstddef>
#include <cstdint>

#include "engine/platform/ProcessHelpers.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

#include "FuzzDataRoot.h"
#include "FuzzLevel.h"
#include "LevelResumeEntry.h"

namespace {

// The services over the generated tree; user files (the save, the player) go
// to a folder of the target's own.
void setUp() {
  static const bool done = [] {
    Engine::setLogFolder(L"/tmp");
    fuzz::dataRoot("shippedlevelresume");
    fuzz::startLevelServices(QM_DATA_TREE, true);
    return true;
  }();
  (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  fuzz::onFreshLevel([&](Game& game) { fuzz::resumeLevelFrom(game, data, size); });
  getGameConfig().deleteSavedGame();
  return 0;
}
