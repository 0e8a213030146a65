#pragma once
// Engine::cBatch: one entry of the frame's batch list: a run of sprite
// triangles drawn with one set of states, or one mesh, or one particle effect.
// Filled by the sprite batch (SpriteBatch.h), replayed by the batch draw
// (BatchDraw.h). The records it points at belong to their controls and must
// outlive the frame's batch draw.

#include <cstdint>
#include <list>
#include <memory>

#include "engine/ui/ShaderConstant.h"
#include "host/GfxTexture.h"

namespace Engine {

struct cMeshRecord;
struct cParticleRecord;

struct cBatch {
  // Stage-0 texture; null draws the vertex colours alone.
  std::shared_ptr<host::gfx::Texture> texture;
  // First index in the sprite index buffer and the triangles from there.
  uint32_t firstIndex = 0;
  uint32_t triangleCount = 0;
  // The sprite vertices firstVertex .. firstVertex + vertexCount - 1.
  uint32_t vertexCount = 0;
  uint32_t renderFlags = 0;   // eRenderType bits
  uint32_t firstVertex = 0;
  // Vertex shader handle; 0 draws with the fixed-function sprite format.
  uint32_t vertexShader = 0;
  // Constants set together with the shader; not owned, may be null.
  std::list<cShaderConstant>* shaderConstants = nullptr;
  // Set: the batch is this one mesh. Not owned.
  cMeshRecord* mesh = nullptr;
  // Set: the batch is this one particle effect. Not owned.
  cParticleRecord* particles = nullptr;
  // The vertex the batch's 16-bit indices count from: 0 for the frame's first
  // 65,536 vertices, the first vertex of a later range beyond them.
  uint32_t baseVertex = 0;

  bool isSprite() const { return mesh == nullptr && particles == nullptr; }
  // A batch worth drawing: triangles, a mesh or a particle effect.
  bool hasContent() const { return triangleCount > 0 || !isSprite(); }
};

} // namespace Engine
