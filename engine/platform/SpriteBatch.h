#pragma once
// Engine::cSpriteBatch: the frame's sprite tessellation and batching. Between
// begin() and end() every sprite becomes a grid of vertices and triangles
// written into the frame's storage (the locked sprite buffers), and
// consecutive sprites with the same texture, render flags, shader and shader
// constants share one batch; a mesh or a particle effect always gets a batch
// of its own. Nothing is ever written beyond the storage: when a sprite does
// not fit, the storage is grown (or, when it cannot grow, the sprite is
// dropped). Indices are 16-bit, so the frame's vertices are split into ranges
// of at most 65,536, and each batch's indices count from its range's first
// vertex (cBatch::baseVertex).

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "engine/platform/Batch.h"
#include "host/GfxTexture.h"

namespace Engine {

struct cSprite;

class cSpriteBatch {
public:
  // The sprite vertex: position (z 0), colour 0xAARRGGBB, u, v.
  static constexpr uint32_t kVertexFormat = 0x142;
  static constexpr uint32_t kVertexStride = 24;
  // Vertices that 16-bit indices can reach from one base.
  static constexpr uint32_t kRangeVertices = 65536;
  // The storage never grows beyond this many vertices (24 MiB) in a frame;
  // sprites past it are dropped.
  static constexpr uint32_t kMaxFrameVertices = 1u << 20;

  // What a sprite is drawn with from its texture resource: the device texture
  // (null: vertex colours only) and the part of it the image covers.
  struct TextureView {
    std::shared_ptr<host::gfx::Texture> texture;
    float uScale = 1.0f;
    float vScale = 1.0f;
  };

  // How drawing-space points become device pixels: in a window less half a
  // pixel (texel centres on pixel centres), in full screen scaled and offset
  // onto the desktop's 4:3 area.
  struct PixelMapping {
    bool fullscreen = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
  };

  // Where the frame's vertices and indices go, and how many fit.
  struct Storage {
    uint8_t* vertices = nullptr;   // vertexCapacity x kVertexStride bytes
    uint32_t vertexCapacity = 0;
    uint16_t* indices = nullptr;
    uint32_t indexCapacity = 0;
  };
  // Asked for storage holding at least the given vertices and indices when a
  // sprite does not fit; it must keep what was written so far and update
  // storage. False (storage untouched) when there is no more room.
  using GrowStorage = std::function<bool(uint32_t vertices, uint32_t indices, Storage& storage)>;

  // Opens a frame over storage: no batches, an empty current batch.
  void begin(const Storage& storage, const PixelMapping& mapping, GrowStorage grow);
  // Closes the frame's list: the current batch joins it when it has content.
  // The storage is not written after this.
  void end();
  // Zero vertices and indices written (after the frame was drawn).
  void resetFrameCounts();
  bool isOpen() const { return open_; }

  // Tessellates sprite (grid x grid cells) into the storage, continuing the
  // current batch when its texture, flags, shader and constants are the same,
  // otherwise closing it. Nothing is drawn outside a frame, for a grid of 0,
  // for a sprite of more than 65,536 vertices, or when the storage cannot grow.
  void addSprite(const cSprite& sprite, const TextureView& texture, uint32_t flags);
  // Closes the current batch when it has content; the mesh or effect becomes
  // the current batch. The records must outlive the frame's batch draw.
  void addMesh(cMeshRecord* mesh, uint32_t flags);
  void addParticles(cParticleRecord* effect);

  // The closed batches in drawing order (after end(): the whole frame).
  const std::list<cBatch>& batches() const { return batches_; }
  const cBatch& currentBatch() const { return current_; }
  uint32_t frameVertexCount() const { return frameVertexCount_; }
  uint32_t frameIndexCount() const { return frameIndexCount_; }

private:
  // Appends the current batch when it has content and starts a new one at
  // the frame's write positions.
  void closeBatch(const std::shared_ptr<host::gfx::Texture>& texture, uint32_t flags, uint32_t shader,
                  std::list<cShaderConstant>* constants);
  bool makeRoom(uint32_t vertices, uint32_t indices);

  Storage storage_;
  PixelMapping mapping_;
  GrowStorage grow_;
  std::list<cBatch> batches_;
  cBatch current_;
  uint32_t frameVertexCount_ = 0;
  uint32_t frameIndexCount_ = 0;
  // First vertex of the 16-bit range being written.
  uint32_t rangeBase_ = 0;
  bool open_ = false;
};

} // namespace Engine
