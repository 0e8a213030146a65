#pragma once
// What an application needs to start in a test without a display: a program
// folder with a data root ("<folder>/bin/Data", its sys/constants.xml naming the
// window title and the application directory), and backends that build a fake
// window, the graphics object over the recording device, and scripted input,
// remembering them.

#include <functional>
#include <string>

#include "engine/platform/Application.h"

namespace host {
class Clock;
class FakeWindow;
class ScriptedInputBackend;
} // namespace host

namespace Engine {
class cD3DGraphics;
}

namespace test {

// The application directory and window title the rig's constants name.
extern const char* const kRigAppDirectory;
extern const char* const kRigWindowTitle;

class ApplicationRig {
public:
  // The executable <folder>/bin/<executableName>; nothing is written yet.
  ApplicationRig(const std::string& folder, const std::string& executableName);

  // Writes <folder>/bin/Data/sys/constants.xml with the "game" element and
  // graphicsAttributes (attribute text, e.g. "only_windowed=\"1\"") as the
  // attributes of a "graphics" element, and sys/settings.xml (window mode).
  void writeData(const std::string& graphicsAttributes = "") const;

  // Backends over the fakes, with clock for the timer (it must outlive the
  // application). The rig must outlive the application too.
  Engine::cApplication::Backends backends(host::Clock& clock);
  // A record as the game fills it: data folder "Data", no sound, no
  // single-instance check unless the test asks for one.
  static Engine::cApplicationParams params();

  const std::string& executable() const { return executable_; }
  const std::string& dataRoot() const { return dataRoot_; }

  // Filled when the application builds them; null before.
  host::FakeWindow* window = nullptr;
  Engine::cD3DGraphics* graphics = nullptr;
  host::ScriptedInputBackend* devices = nullptr;
  // Called while the application builds each (after the earlier services),
  // with "window", "graphics" or "input".
  std::function<void(const std::string&)> onMake;
  // Runs when the graphics object is being deleted.
  std::function<void()> onGraphicsDeleted;
  // Runs on the fake window right after it is made, before it is created.
  std::function<void(host::FakeWindow&)> prepareWindow;

private:
  std::string executable_;
  std::string dataRoot_;
};

// The engine services that exist now, in creation order, by short name:
// "files resources constants settings graphics input timer sound logic strings".
std::string liveServices();
// Deletes what a failed start-up left behind, in shutdown order.
void deleteLeftoverServices();

} // namespace test
