// Fuzz target: a unit view description ("Units/<type>.xml", which a per-user
// copy can replace) read from any document, every state parsed at load, then
// asked what a unit view asks: states for levels and unit states, controls and
// offsets for angles, sub-states and alternatives by id. Refusals must be
// exceptions, never a crash or undefined behaviour.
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
#include "engine/ui/View.h"
#include "game/scene/UnitViewDesc.h"

#include "FuzzDataRoot.h"

namespace {

// Button loaders may name sounds and textures: give them services over an
// empty data root of their own.
void startServices() {
  static const bool started = [] {
    Engine::setLogFolder(L"/tmp");
    const std::string& root = fuzz::dataRoot("unitviewdesc");
    fuzz::writeFile(root + "/data/sys/constants.xml", "<constants><game app_directory=\"fuzz\"/></constants>");
    new Engine::cFileSystem(Engine::toWide(root + "/data"), "pack");
    new Engine::cResourceManager;
    return true;
  }();
  (void)started;
}

void ask(ViewState& state) {
  const float angles[] = {-725.5f, -90.0f, -1.5f, 0.0f, 45.0f, 135.0f, 359.9f, 1e20f};
  for (float angle : angles) {
    state.getControlForAngle(angle);
    state.getOffsetForAngle(angle);
  }
  state.getControl(0);
  state.getControlOffset(3);
  state.getSubState(L"");
  try {
    state.getById(L"default");
  } catch (const std::wstring&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startServices();
  auto document = boost::make_shared<Engine::cXmlHashedElement>();
  std::string error;
  UnitViewDesc description;
  description.typeId = UnitViewDesc::PARSE_AT_LOAD_TYPE_ID;
  try {
    if (!Engine::buildDocument(*document, reinterpret_cast<const char*>(data), size, error)) return 0;
    description.loadXML(document);
    for (unsigned level = 0; level < 4; ++level) {
      for (int state = -1; state <= 17; ++state) description.getUpState(level, state);
    }
    for (const auto& entry : description.viewStates) {
      ask(*entry.second);
      for (const auto& sub : entry.second->getSubStates()) ask(*sub.second);
    }
  } catch (...) {
    // Refusals are exceptions by design.
  }
  description.detachStateViews();
  description.hideStateViews();
  description.releaseStates();
  Engine::cView::processDeferredDeletes();
  Engine::getResourceManager()->releaseUnused();
  return 0;
}
