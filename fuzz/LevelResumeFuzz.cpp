// Fuzz target: the level save (a file in the per-user data folder that anyone
// can edit) read back by the resume. Any bytes must end in a resumed level or a
// refusal (cSaveFormatError, the file moved aside), never a crash, a hang or an
// allocation larger than the file calls for.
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

namespace {

// A data root with a configuration, a level file and a player, and the
// services over it.
void setUp() {
  static const bool done = [] {
    Engine::setLogFolder(L"/tmp");
    const std::string& root = fuzz::dataRoot("levelresume");
    const std::string data = root + "/data";
    fuzz::writeFile(data + "/sys/constants.xml",
              "<constants><game app_directory=\"fuzz\" profiles=\"Profiles\"/></constants>");
    fuzz::writeFile(data + "/Game/Game.xml", "<Game><LevelsCount>2</LevelsCount></Game>");
    fuzz::writeFile(data + "/Units/StartPoint.xml",
              "<StartPoint><Parking><R pos1=\"1 0\"/><R pos1=\"2 0\"/></Parking></StartPoint>");
    fuzz::writeFile(data + "/Resources/Resources.xml", "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/></Resources>");
    fuzz::writeFile(data + "/Units/Units.xml",
              "<Units>"
              "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"
              "<Unit Name=\"hero\" Category=\"hero\"/>"
              "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/>"
              "</Upgrades></Unit>"
              "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
              "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
              "</Units>");
    fuzz::writeFile(data + "/Levels/n0.xml", "<Level><CheatPoints><P Pos=\"3 3\"/></CheatPoints></Level>");
    fuzz::writeFile(data + "/Levels/n1.xml", "<Level FieldOffset=\"5 5\"/>");
    fuzz::writeLevelLayouts(data);
    new Engine::cFileSystem(Engine::toWide(data), "pack");
    new Engine::cResourceManager;
    new Engine::cConstants("sys/constants.xml");
    new Engine::cProfiles(L"fuzz");
    getGameConfig();
    return true;
  }();
  (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  const std::string path = getGameConfig().getSavePath();
  {
    std::unique_ptr<Engine::cReplacingFileStream> file(Engine::getFileSystem()->createUserFile(path, true));
    if (size > 0) file->write(data, static_cast<unsigned>(size));
    if (!file->commit()) return 0;
  }
  CPlayState::instance().makeRootView();
  CPlayState::instance().getLevelView()->show();
  {
    Game game;
    try {
      game.loadSavedLevel();
      game.saveLevel();
    } catch (const cSaveFormatError&) {
    }
  }
  CPlayState::instance().releaseRootView();
  Engine::cView::processDeferredDeletes();
  getGameConfig().deleteSavedGame();
  return 0;
}
