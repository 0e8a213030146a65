// Fuzz target: the briefings of a level file (one can be named on the command
// line, and a per-user copy replaces the shipped one) read into the briefing
// view and each briefing started and stepped, with keys between the steps.
// Actions of unknown types must be skipped, never index past the running slots.
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "game/scene/Briefing.h"

#include "FuzzDataRoot.h"

namespace {

cBriefing& briefing() {
  static cBriefing* view = [] {
    Engine::setLogFolder(L"/tmp");
    const std::string data = fuzz::dataRoot("briefdata") + "/data";
    fuzz::writeFile(data + "/sys/constants.xml", "<constants><game app_directory=\"fuzz\"/></constants>");
    fuzz::writeFile(data + "/UI/BreafPanel.xml",
                    "<Brief Visible=\"1\" Enable=\"1\" ColorPeriod=\"1\" PointerPeriod=\"1\" LipTime=\"0 0\">"
                    "<TextUp Visible=\"1\"/><TextDown Visible=\"1\"/><Lips><L/><L/><L/></Lips></Brief>");
    new Engine::cFileSystem(Engine::toWide(data), "pack");
    new Engine::cResourceManager;
    new Engine::cConstants("sys/constants.xml");
    return new cBriefing(nullptr);
  }();
  return *view;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cBriefing& view = briefing();
  auto document = boost::make_shared<Engine::cXmlHashedElement>();
  std::string error;
  try {
    if (!Engine::buildDocument(*document, reinterpret_cast<const char*>(data), size, error)) return 0;
  } catch (const std::string&) {
    return 0;  // a "copy" of a file that is not there: the document's own error
  }
  view.loadBriefData(document, "fuzz.xml");
  for (const auto& entry : view.getBriefings()) {
    view.start(entry.first);
    for (int step = 0; step < 4; ++step) {
      view.update();
      view.onAnyKey();
    }
    view.hide();
  }
  return 0;
}
