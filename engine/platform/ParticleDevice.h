#pragma once
// Engine::cParticleDevice: what the particle kit draws through, over the
// engine's graphics object. The graphics object makes it together with the
// particle library, hands it to the library, and deletes it only after the
// library has been shut down and destroyed (the library gives its textures
// back through it while shutting down).

#include "host/FxDevice.h"

namespace Engine {

class cD3DGraphics;

class cParticleDevice final : public host::fx::Device {
public:
  // graphics owns this adapter and outlives it.
  explicit cParticleDevice(cD3DGraphics& graphics);
  ~cParticleDevice() override;
  cParticleDevice(const cParticleDevice&) = delete;
  cParticleDevice& operator=(const cParticleDevice&) = delete;

  // A texture by resource path ("atlas:frame" references included); 0 when
  // there is none, which makes the kit refuse the effect.
  host::fx::TextureHandle loadTexture(const std::string& path) override;
  void releaseTexture(host::fx::TextureHandle texture) override;
  // Quads in device pixels; called while an effect renders inside the batch draw.
  void drawQuads(host::fx::TextureHandle texture, host::fx::Blend blend, const host::fx::Quad* quads,
                 size_t count) override;

private:
  cD3DGraphics& graphics_;
};

} // namespace Engine
