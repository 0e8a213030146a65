// The whole engine as a program, for the end-to-end tests: the real application
// (SDL window, OpenGL device, SDL input, sound on the system's clock) started
// from its executable with the data folder "Data" beside it, one copy at a time.
// Its start loads "layouts/smoke.xml" (a root element whose every child is a
// picture) into the draw set; when the loop ends while the window still stands
// (the frame limit QUILLMOOR_FRAME_LIMIT), it captures the screen into the user
// file "screenshot.jpg". Prints "ready" when the loop starts and "captured" after
// the capture; exits with 0, or with 1 after reporting a fatal error.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/Application.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/Picture.h"
#include "engine/ui/View.h"
#include "tests/programs/ProgramSteps.h"

namespace {

const char kLayout[] = "layouts/smoke.xml";

// The shown layout: a root view with one picture per element of the layout.
struct Scene {
  std::unique_ptr<Engine::cView> root;
};

bool start(void* userData) {
  Scene& scene = *static_cast<Scene*>(userData);
  const Engine::XmlNodePtr layout = Engine::getResourceManager()->getDocument(kLayout, false);
  scene.root = std::make_unique<Engine::cView>();
  for (uint32_t i = 0; i < layout->getChildCount(); ++i) {
    Engine::XmlNodePtr element;
    std::wstring name;
    if (!layout->getChildAt(i, element, &name)) break;
    auto* picture = new Engine::cPicture(scene.root.get());   // owned by the root
    Engine::loadChildControl(picture, layout, name, L"The smoke layout lost a picture.");
  }
  scene.root->show();
  programs::say("ready");
  return true;
}

bool finish(void* userData) {
  Scene& scene = *static_cast<Scene*>(userData);
  programs::captureIfWindowStands();
  scene.root.reset();
  return true;
}

} // namespace

int main() {
  Scene scene;
  Engine::cApplicationParams params;
  params.dataFolder = "Data";
  params.singleInstance = true;
  params.onInit = start;
  params.onExit = finish;
  params.userData = &scene;
  return programs::runApplication(params);
}
