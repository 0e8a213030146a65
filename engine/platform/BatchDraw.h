#pragma once
// Engine::cBatchDraw: replays the frame's batch list (SpriteBatch.h) on the
// graphics device inside the frame's scene: per batch the states its render
// flags ask for (eRenderType), then its sprite triangles, its mesh (lit,
// depth-tested, skinned on the CPU by the device) or its particle effect
// (between a snapshot and a restore of the whole device state, so the kit's
// state changes leave no trace). It also draws the particle kit's quads. The
// device only reaches the backend for states that change, so repeating a
// state costs nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "engine/platform/Batch.h"
#include "host/FxDevice.h"
#include "host/GfxDevice.h"

namespace Engine {

class cMatrix;
class cMesh;
class cResource;

// The same sixteen floats as the device's matrix (both row by row, row vectors).
host::gfx::Matrix toHost(const cMatrix& m);

class cBatchDraw {
public:
  // The device buffers a mesh draws from.
  struct MeshBuffers {
    std::shared_ptr<host::gfx::VertexBuffer> vertices;
    std::shared_ptr<host::gfx::IndexBuffer> indices;
  };

  // What the graphics object lends to one replay.
  struct Setup {
    std::shared_ptr<host::gfx::VertexBuffer> spriteVertices;
    std::shared_ptr<host::gfx::IndexBuffer> spriteIndices;
    bool wireframe = false;
    bool fullscreen = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // From the drawing space to device pixels (identity in a window).
    host::gfx::Matrix screenTransform = host::gfx::Matrix::identity();
    // The depths the projection keeps (its near and far planes); a mesh's
    // control depth is brought inside them (meshDepth).
    float nearZ = -8000.0f;
    float farZ = 8000.0f;
    // transpose(view x projection): the constants c0..c3 of every vertex shader.
    host::gfx::Matrix viewProjection = host::gfx::Matrix::identity();
    // Device objects were made again: every particle effect is placed anew.
    bool deviceRecreated = false;
    // Depth, culling and lighting for one mesh, and back to the sprite states
    // after it; either may be empty.
    std::function<void(uint32_t configuration, bool lighting)> applyMeshLighting;
    std::function<void()> restoreSpriteStates;
    // The device buffers of a mesh; false (the mesh is not drawn) when it has none.
    std::function<bool(const cMesh& mesh, MeshBuffers& out)> meshBuffers;
    // The device texture of a texture resource; null for none.
    std::function<std::shared_ptr<host::gfx::Texture>(const cResource& texture)> textureOf;
  };

  // device must outlive this object.
  explicit cBatchDraw(host::gfx::Device& device);
  ~cBatchDraw();
  cBatchDraw(const cBatchDraw&) = delete;
  cBatchDraw& operator=(const cBatchDraw&) = delete;

  // Where a mesh whose control lies at depth stands between the planes nearZ
  // and farZ: unchanged over the middle half of the range, and beyond it
  // squeezed, still rising with depth, into the next three eighths, so that
  // any depth (dialogs stack at 10000 and more) is drawn in depth order and
  // the last eighth on each side leaves room for the mesh's own depth.
  static float meshDepth(float depth, float nearZ, float farZ);

  // Draws every batch in list order inside the current scene. Answers the
  // triangles drawn (sprite batches and meshes; the stencil passes not counted).
  uint32_t draw(const std::list<cBatch>& batches, const Setup& setup);
  // Where an effect is drawn: the kit's scale and the move that keeps the
  // emitter where the control placed it.
  struct EffectPlacement {
    float scale = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
  };
  // The placement drawParticleEffect gives the effect with these mapping values.
  static EffectPlacement effectPlacement(const cParticleRecord& effect, bool fullscreen, float scaleX, float scaleY,
                                         float offsetX, float offsetY);
  // The box (device pixels: x0, y0, x1, y1) drawParticleEffect would draw the
  // effect's particles in; false when it draws none.
  static bool effectReach(const cParticleRecord& effect, bool deviceRecreated, bool fullscreen, float scaleX,
                          float scaleY, float offsetX, float offsetY, float box[4]);
  // Places the effect when it changed or the device objects were made again,
  // then renders it between a snapshot and a restore of the device state.
  // Passes an exception of the effect on after restoring the state.
  void drawParticleEffect(cParticleRecord& effect, const Setup& setup);
  // The part of a texture a particle quad shows: (u0, v0) at its first
  // corner, (u1, v1) at its third.
  struct QuadUv {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
  };
  // The particle kit's drawing: count quads in device pixels with the texture
  // (null: colours only) over uv, blended as blend says, from buffers of this
  // object. Leaves states changed; it runs inside drawParticleEffect's snapshot.
  void drawQuads(const std::shared_ptr<host::gfx::Texture>& texture, host::fx::Blend blend,
                 const host::fx::Quad* quads, size_t count, const QuadUv& uv);
  // The same over the whole texture.
  void drawQuads(const std::shared_ptr<host::gfx::Texture>& texture, host::fx::Blend blend,
                 const host::fx::Quad* quads, size_t count);

private:
  // Content of a batch; the stencil pass draws a mesh unlit with its current pose.
  uint32_t drawContent(const cBatch& batch, const Setup& setup, bool stencilPass);
  uint32_t drawMesh(const cBatch& batch, const Setup& setup, bool stencilPass);
  void setFilters(uint32_t flags);
  // Filters, addressing, vertex processing and the full-screen filters of a
  // sprite or particle batch.
  void setSpriteStates(const cBatch& batch, const Setup& setup);
  void bindSpriteBuffers(const Setup& setup, uint32_t baseVertex);

  host::gfx::Device& device_;
  std::shared_ptr<host::gfx::VertexBuffer> quadVertices_;
  std::shared_ptr<host::gfx::IndexBuffer> quadIndices_;
  uint32_t quadCapacity_ = 0;
};

} // namespace Engine
