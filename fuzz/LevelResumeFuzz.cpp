// Fuzz target: the level save (a file in the per-user data folder that anyone
// can edit) read back by the resume. Any bytes must end in a resumed level or a
// refusal (cSaveFormatError, the file moved aside), never a crash, a hang or an
// allocation larger than the file calls for. Refusals are not logged here, to
// keep the runs fast: the seeds are replayed through the same entry
// (LevelResumeEntry.h) by LevelResumeSeedsTest, which names the check each
// seed reaches.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/String.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/states/PlayState.h"
#include "game/model/SaveFormatError.h"

#include "FuzzDataRoot.h"
#include "FuzzLevel.h"
#include "LevelResumeEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A data root with a configuration, a level file and a player.
  fuzz::setUpOnce([] {
    const std::string folder = fuzz::dataRoot("levelresume") + "/data";
    fuzz::writeFile(folder + "/sys/constants.xml",
                    "<constants><game app_directory=\"fuzz\" profiles=\"Profiles\"/></constants>");
    for (const auto& file : fuzz::levelResumeFiles()) fuzz::writeFile(folder + "/" + file.first, file.second);
    fuzz::writeLevelLayouts(folder);
    fuzz::startLevelServices(folder, true);
  });
  fuzz::resumeOnFreshLevel(data, size);
  return 0;
}
