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

#include "FuzzDataRoot.h"
#include "FuzzLevel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // User files (the save, the player) go to a folder of the target's own.
  fuzz::setUpOnce([] {
    fuzz::dataRoot("shippedlevelresume");
    fuzz::startLevelServices(QM_DATA_TREE, true);
  });
  fuzz::resumeOnFreshLevel(data, size);
  return 0;
}
