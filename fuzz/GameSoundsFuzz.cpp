// Fuzz target: the sound table's reading of "GameSounds.xml" (a per-user copy
// can replace the shipped file) over any document: every refusal must be an
// exception, never a crash. Paths name no loadable sound here, so loading stops
// at the first one that passes the id and path checks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "game/scene/GameSounds.h"

#include "FuzzDataRoot.h"

namespace {

// A data root of its own with an empty table, the services over it, and the table.
cGameSounds& table() {
  static cGameSounds* sounds = [] {
    Engine::setLogFolder(L"/tmp");
    const std::string& root = fuzz::dataRoot("gamesounds");
    fuzz::writeFile(root + "/data/sys/constants.xml", "<constants><game app_directory=\"fuzz\"/></constants>");
    fuzz::writeFile(root + "/data/GameSounds.xml", "<Sounds/>");
    new Engine::cFileSystem(Engine::toWide(root + "/data"), "pack");
    new Engine::cResourceManager;
    return new cGameSounds;
  }();
  return *sounds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cGameSounds& sounds = table();
  auto document = boost::make_shared<Engine::cXmlHashedElement>();
  std::string error;
  try {
    if (!Engine::buildDocument(*document, reinterpret_cast<const char*>(data), size, error)) return 0;
    sounds.loadXML(document);
  } catch (...) {
    // Refusals are exceptions by design.
  }
  // Keep the resource cache from growing over the run.
  sounds.release();
  Engine::getResourceManager()->releaseUnused();
  return 0;
}
