// The particle kit's device adapter: every call goes to the graphics object.
#include "engine/platform/ParticleDevice.h"

#include "engine/platform/D3DGraphics.h"

namespace Engine {

// Lets the particle kit load, release and draw without knowing the engine's graphics class:
// handles pass through unchanged, and the adapter holds just a reference.
cParticleDevice::cParticleDevice(cD3DGraphics& graphics) : graphics_(graphics) {}

cParticleDevice::~cParticleDevice() = default;

host::fx::TextureHandle cParticleDevice::loadTexture(const std::string& path) {
  return graphics_.loadParticleTexture(path);
}

void cParticleDevice::releaseTexture(host::fx::TextureHandle texture) {
  graphics_.releaseParticleTexture(texture);
}

void cParticleDevice::drawQuads(host::fx::TextureHandle texture, host::fx::Blend blend,
                                const host::fx::Quad* quads, size_t count) {
  // An empty batch ends here, so the graphics object gets at least one quad.
  if (count == 0 || quads == nullptr) return;
  graphics_.drawParticleQuads(texture, blend, quads, count);
}

} // namespace Engine
