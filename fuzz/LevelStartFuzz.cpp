// Fuzz target: a level file (one can be named on the command line, and a
// per-user copy replaces the shipped one) read by the fresh start over any
// document: the root's settings, the buildings and the initial stock. Every
// refusal must be a data error (a narrow text, an engine string among them, or
// a wide one, as the game's entry reports them), never a crash or a hang. The
// level runs on the game's own goal controller, with no window or scene drawn.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/states/PlayState.h"

#include "FuzzDataRoot.h"

namespace {

// A data root of its own with a configuration of every kind of unit, the
// services over it, and the configuration.
void setUp() {
  static const bool done = [] {
    Engine::setLogFolder(L"/tmp");
    const std::string& root = fuzz::dataRoot("levelstart");
    const std::string data = root + "/data";
    fuzz::writeFile(data + "/sys/constants.xml", "<constants><game app_directory=\"fuzz\"/></constants>");
    fuzz::writeFile(data + "/Game/Game.xml", "<Game><GoldSilverDeltaParam>0.2</GoldSilverDeltaParam></Game>");
    fuzz::writeFile(data + "/Units/StartPoint.xml",
              "<StartPoint><Parking><R pos1=\"1 0\"/><R pos1=\"2 0\"/><R pos1=\"3 0\"/></Parking></StartPoint>");
    fuzz::writeFile(data + "/Resources/Resources.xml",
              "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/></Resources>");
    fuzz::writeFile(data + "/Units/Units.xml",
              "<Units>"
              "<Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/><L/></Upgrades></Unit>"
              "<Unit Name=\"hero\" Category=\"hero\"/>"
              "<Unit Name=\"Mill\" Category=\"mill\" Attach=\"Axe\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/>"
              "</Upgrades></Unit>"
              "<Unit Name=\"Pile\" Category=\"resource\"><Upgrades><L><ResOut><R Name=\"Brick\" Count=\"0\"/>"
              "</ResOut></L><L/></Upgrades></Unit>"
              "<Unit Name=\"Goat\" Category=\"animal\"/><Unit Name=\"Tree\" Category=\"ambient\"/>"
              "<Unit Name=\"Axe\" Category=\"attach\"/><Unit Name=\"Road\" Category=\"road\"/>"
              "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
              "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
              "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\"><Upgrades><L/></Upgrades></Unit>"
              "</Units>");
    fuzz::writeLevelLayouts(data);
    new Engine::cFileSystem(Engine::toWide(data), "pack");
    new Engine::cResourceManager;
    new Engine::cConstants("sys/constants.xml");
    getGameConfig();
    return true;
  }();
  (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  CPlayState::instance().makeRootView();
  CPlayState::instance().getLevelView()->show();
  {
    Game game;
    try {
      // The build itself throws too: a "copy" of a missing or foreign file.
      auto document = boost::make_shared<Engine::cXmlHashedElement>();
      std::string error;
      if (Engine::buildDocument(*document, reinterpret_cast<const char*>(data), size, error)) {
        // The fresh start's steps over the document in hand.
        game.loadLevelXML(document);
        game.registerUnitType(0);
        game.loadBuildings(document, 1);
        game.getLayoutGrid().invalidate();
        game.initLevelView();
        game.spawnHeroes();
        game.getFreeCellOverlay()->show();
      }
    } catch (const char*) {
      // What the game's entry reports as a data error: narrow texts (engine
      // strings among them) and wide ones.
    } catch (const std::string&) {
    } catch (const std::wstring&) {
    }
  }
  CPlayState::instance().releaseRootView();
  Engine::cView::processDeferredDeletes();
  return 0;
}
