// The application test rig; see ApplicationRig.h.
#include "support/ApplicationRig.h"

#include <memory>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Settings.h"
#include "engine/core/StringTable.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Timer.h"
#include "engine/platform/D3DGraphics.h"
#include "host/FakeWindow.h"
#include "host/RecordingDevice.h"
#include "host/ScriptedInputBackend.h"
#include "support/TempDir.h"

namespace test {
namespace {

// The graphics object over the recording device, telling the rig when it goes.
class RigGraphics final : public Engine::cD3DGraphics {
public:
  // The device is created here and handed straight to the base class, so only the rig reference is
  // kept, and the rig has to outlive this object.
  RigGraphics(const Engine::cApplicationParams& params, host::Clock& clock, ApplicationRig& rig)
      : cD3DGraphics(params, std::make_unique<host::gfx::RecordingDevice>(), clock), rig_(rig) {}
  // A derived destructor's body runs before the base destructor, so the hook still finds the
  // cD3DGraphics part whole.
  ~RigGraphics() override {
    if (rig_.onGraphicsDeleted) rig_.onGraphicsDeleted();
  }

private:
  ApplicationRig& rig_;
};

} // namespace

const char* const kRigAppDirectory = "Quillmoor Application Test";
const char* const kRigWindowTitle = "Quillmoor";

// With folder "/tmp/a" and name "game" this gives "/tmp/a/bin/game" and "/tmp/a/bin/Data/"; the
// closing slash lets writeData append relative paths directly.
ApplicationRig::ApplicationRig(const std::string& folder, const std::string& executableName)
    : executable_(folder + "/bin/" + executableName), dataRoot_(folder + "/bin/Data/") {}

// The attribute text is pasted in unescaped, so it must already be well-formed XML; an empty
// string leaves a graphics element without attributes.
void ApplicationRig::writeData(const std::string& graphicsAttributes) const {
  TempDir::writeFile(dataRoot_ + "sys/constants.xml",
                     std::string("<constants><game app_directory=\"") + kRigAppDirectory +
                         "\" window_title=\"" + kRigWindowTitle + "\"/><graphics " +
                         graphicsAttributes + "/></constants>");
  TempDir::writeFile(dataRoot_ + "sys/settings.xml", "<settings><graphics fullscreen=\"0\"/></settings>");
}

// The factories capture this rig and the clock by address and build nothing until they are called.
// They read the hooks at that moment, so a hook set after this call still takes effect.
Engine::cApplication::Backends ApplicationRig::backends(host::Clock& clock) {
  Engine::cApplication::Backends b;
  b.executablePath = executable_;
  b.clock = &clock;
  b.makeWindow = [this]() -> std::unique_ptr<host::Window> {
    // The hook runs before anything is built, so an exception from it leaves the rig's window
    // pointer as it was.
    if (onMake) onMake("window");
    auto made = std::make_unique<host::FakeWindow>();
    // A borrowed pointer: the caller receives the ownership, and this one dangles once the window
    // is deleted.
    window = made.get();
    if (prepareWindow) prepareWindow(*made);
    return made;
  };
  b.makeGraphics = [this, &clock](const Engine::cApplicationParams& params) -> Engine::cGraphics* {
    if (onMake) onMake("graphics");
    // Assigned only after the constructor returns, so a constructor that throws leaves the old
    // value here.
    graphics = new RigGraphics(params, clock, *this);
    return graphics;
  };
  b.makeInput = [this](const Engine::cApplicationParams& params) -> Engine::cInput* {
    if (onMake) onMake("input");
    auto backend = std::make_unique<host::ScriptedInputBackend>();
    // Taken before the move below, which leaves the local pointer null.
    devices = backend.get();
    return new Engine::cInput(params, std::move(backend));
  };
  return b;
}

Engine::cApplicationParams ApplicationRig::params() {
  Engine::cApplicationParams p;
  p.dataFolder = "Data";
  p.noSound = true;
  p.singleInstance = false;
  return p;
}

// With only the file system and the timer alive the result is "files timer"; with none it is
// empty.
std::string liveServices() {
  std::string names;
  auto note = [&](bool live, const char* name) {
    if (!live) return;
    if (!names.empty()) names += " ";
    names += name;
  };
  note(Engine::cFileSystem::getInstance() != nullptr, "files");
  note(Engine::cResourceManager::getInstance() != nullptr, "resources");
  note(Engine::cConstants::getInstance() != nullptr, "constants");
  note(Engine::cSettings::getInstance() != nullptr, "settings");
  note(Engine::cGraphics::getInstance() != nullptr, "graphics");
  note(Engine::cInput::getInstance() != nullptr, "input");
  note(Engine::cTimer::getInstance() != nullptr, "timer");
  note(Engine::cSound::getInstance() != nullptr, "sound");
  note(Engine::cLogic::getInstance() != nullptr, "logic");
  note(Engine::cStringTable::getInstance() != nullptr, "strings");
  return names;
}

// Deleting null does nothing, so this works however far the start-up came. The order is nearly the
// reverse of the one in liveServices, except that the logic goes before the string table.
void deleteLeftoverServices() {
  delete Engine::cLogic::getInstance();
  delete Engine::cStringTable::getInstance();
  delete Engine::cSound::getInstance();
  delete Engine::cTimer::getInstance();
  delete Engine::cInput::getInstance();
  delete Engine::cGraphics::getInstance();
  delete Engine::cSettings::getInstance();
  delete Engine::cConstants::getInstance();
  delete Engine::cResourceManager::getInstance();
  delete Engine::cFileSystem::getInstance();
}

} // namespace test
