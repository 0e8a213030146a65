#pragma once
// Everything the graphics device (host/GfxDevice.h) remembers between calls:
// its shadow of Direct3D 8's device state. Device::captureState() copies it
// and Device::applyState() sets it back (the state block of D3D8), so code
// that changes states freely (the particle kit) leaves no trace. A snapshot
// keeps the textures and buffers it names alive.

#include "host/GfxIndexBuffer.h"
#include "host/GfxTexture.h"
#include "host/GfxTypes.h"
#include "host/GfxVertexBuffer.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace host {
namespace gfx {

// A light as set, and whether it is switched on.
struct LightSlot {
  Light light;
  bool enabled = false;
};

struct DeviceState {
  Viewport viewport;
  std::array<uint32_t, kRenderStateCount> renderStates{};
  std::array<std::array<uint32_t, kTextureStageStateCount>, kTextureStageCount> stageStates{};
  Matrix view = Matrix::identity();
  Matrix projection = Matrix::identity();
  std::vector<Matrix> world = std::vector<Matrix>(kWorldMatrixCount, Matrix::identity());
  // Vertex blending reads only world matrices below this count (see
  // Device::setBlendMatrixCount).
  uint32_t blendMatrixCount = kWorldMatrixCount;
  Material material;
  // By light index; Direct3D allows any index and any number of lights.
  std::map<uint32_t, LightSlot> lights;
  std::array<std::shared_ptr<Texture>, kTextureStageCount> textures;
  std::shared_ptr<VertexBuffer> stream;   // stream 0
  uint32_t streamStride = 0;
  std::shared_ptr<IndexBuffer> indices;
  uint32_t baseVertex = 0;
  // The vertex format of fixed-function drawing, used while vertexShader is 0.
  uint32_t fvf = 0;
  uint32_t vertexShader = 0;
  std::array<float, 4 * kVertexShaderConstantCount> constants{};
};

} // namespace gfx
} // namespace host
