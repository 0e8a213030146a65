// The graphics object over a test's data root (see GraphicsRig.h).
#include "support/GraphicsRig.h"

#include "engine/platform/ApplicationParams.h"
#include "engine/platform/D3DGraphics.h"
#include "engine/platform/ResourceManager.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/GlDevice.h"
#include "host/RecordingDevice.h"
#include "host/SdlWindow.h"

namespace test {

// Builds a graphics object on either a recording or an OpenGL device and keeps plain pointers to
// what it hands over. The stores and the resource manager come first, then window and device, and
// the graphics object takes ownership of the device last. If the window can't be created,
// graphics_ stays null and ready() reports it.
struct GraphicsRig::Clock {
  host::FakeClock clock;
};

GraphicsRig::GraphicsRig(GraphicsConfig config, Backend backend)
    : stores_(std::move(config)), resources_(new Engine::cResourceManager), clock_(new Clock) {
  std::unique_ptr<host::gfx::Device> device;
  if (backend == Backend::Recording) {
    window_ = std::make_unique<host::FakeWindow>();
    auto recording = std::make_unique<host::gfx::RecordingDevice>();
    // Taken before the move below, while the concrete type is still known.
    recording_ = recording.get();
    device = std::move(recording);
  } else {
    window_ = std::make_unique<host::SdlWindow>();
    device = std::make_unique<host::gfx::GlDevice>();
  }
  if (!window_->create(L"graphics test", true)) return;
  Engine::cApplicationParams params;
  params.window = window_.get();
  device_ = device.get();
  graphics_ = std::make_unique<Engine::cD3DGraphics>(params, std::move(device), clock_->clock);
}

// Resources first: their textures belong to the device the graphics object owns.
GraphicsRig::~GraphicsRig() {
  resources_.reset();
  graphics_.reset();
  // Last, since the graphics object was built with a pointer to this window.
  window_.reset();
}

} // namespace test
