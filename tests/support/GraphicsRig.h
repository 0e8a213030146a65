#pragma once
// The graphics object as texture and resource tests need it: the configuration
// stores over a data root holding the test's files, the resource manager, and
// Engine::cD3DGraphics on the recording device (a fake window) or on OpenGL
// (an SDL window; call QM_REQUIRE_DISPLAY() first). Torn down in reverse order.

#include <memory>

#include "support/GraphicsStores.h"

namespace Engine {
class cD3DGraphics;
class cResourceManager;
} // namespace Engine

namespace host {
class Window;
namespace gfx {
class Device;
class RecordingDevice;
} // namespace gfx
} // namespace host

namespace test {

class GraphicsRig {
public:
  enum class Backend { Recording, OpenGl };

  // Throws what cD3DGraphics's constructor throws. With OpenGl, a window that
  // cannot be made leaves graphics() unusable: check ready() first.
  explicit GraphicsRig(GraphicsConfig config = {}, Backend backend = Backend::Recording);
  ~GraphicsRig();
  GraphicsRig(const GraphicsRig&) = delete;
  GraphicsRig& operator=(const GraphicsRig&) = delete;

  bool ready() const { return graphics_ != nullptr; }
  Engine::cD3DGraphics& graphics() { return *graphics_; }
  host::gfx::Device& device() { return *device_; }
  // Null on OpenGL.
  host::gfx::RecordingDevice* recording() { return recording_; }
  Engine::cResourceManager& resources() { return *resources_; }

private:
  GraphicsStores stores_;
  std::unique_ptr<Engine::cResourceManager> resources_;
  std::unique_ptr<host::Window> window_;
  struct Clock;
  std::unique_ptr<Clock> clock_;
  host::gfx::Device* device_ = nullptr;               // owned by graphics_
  host::gfx::RecordingDevice* recording_ = nullptr;   // the same, on the recording backend
  std::unique_ptr<Engine::cD3DGraphics> graphics_;
};

} // namespace test
