// A form layout shown by the whole engine, for the end-to-end tests: the real
// application (SDL window, OpenGL device, input, sound) started from its
// executable with the data folder "Data" beside it, or QUILLMOOR_DATA_ROOT.
// Its start builds the layout named by its first argument (default
// "Demo/Screen.xml") through the form and the control factory, shows it and
// plays its particle controls (an owner's job: the form only builds them);
// when the loop ends while the window still stands (the frame limit
// QUILLMOOR_FRAME_LIMIT), it captures the screen into the user file
// "screenshot.jpg". Prints "ready" when the loop starts and "captured" after
// the capture; exits with 0, or with 1 after reporting a fatal error.
#include <memory>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Form.h"
#include "engine/ui/Pyro.h"
#include "tests/programs/ProgramSteps.h"

namespace {

struct Scene {
  std::string layout;
  std::unique_ptr<Engine::cForm> form;
};

bool start(void* userData) {
  Scene& scene = *static_cast<Scene*>(userData);
  scene.form = std::make_unique<Engine::cForm>();
  scene.form->loadXML(Engine::getResourceManager()->getDocument(scene.layout, true));
  scene.form->show();
  for (const auto& part : scene.form->getSubViews())
    if (auto* effect = dynamic_cast<Engine::cPyro*>(part.second)) effect->play();
  programs::say("ready");
  return true;
}

bool finish(void* userData) {
  Scene& scene = *static_cast<Scene*>(userData);
  programs::captureIfWindowStands();
  scene.form.reset();
  return true;
}

} // namespace

int main(int argc, char** argv) {
  Scene scene;
  scene.layout = argc > 1 ? argv[1] : "Demo/Screen.xml";
  Engine::cApplicationParams params;
  params.dataFolder = "Data";
  params.singleInstance = false;
  params.onInit = start;
  params.onExit = finish;
  params.userData = &scene;
  return programs::runApplication(params);
}
