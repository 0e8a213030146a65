#pragma once
// Engine::cSpriteBatch: the frame's sprite tessellation and batching. Between
// begin() and end() every sprite becomes a grid of vertices and triangles
// written into the frame's storage (the locked sprite buffers), and
// consecutive sprites with the same texture, render flags, shader and shader
// constants share one batch; a mesh or a particle effect always gets a batch
// of its own. A sprite that would open a batch instead joins an earlier batch
// of its kind when it shares no pixel with anything drawn after that batch:
// texts and pictures alternate in depth order between a few sheets, and each
// switch would otherwise cost a draw call. Pixels that no two sprites share
// come out the same in any order, so the picture does not change. Meshes,
// shader sprites and stencil sprites are never passed or joined; effects are
// never joined, and passed only when their reach is known. Nothing is ever written beyond the storage: when a sprite does
// not fit, the storage is grown (or, when it cannot grow, the sprite is
// dropped). Indices are 16-bit, so the frame's vertices are split into ranges
// of at most 65,536, and each batch's indices count from its range's first
// vertex (cBatch::baseVertex).

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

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

  // A sprite's reach in device pixels, widened by a pixel on each side.
  struct Box {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // Touching boxes count as sharing pixels; a NaN shares them with everything.
    bool meets(const Box& other) const {
      return !(x1 < other.x0 || other.x1 < x0 || y1 < other.y0 || other.y1 < y0);
    }
  };
  // Sprite boxes a batch keeps one by one; past them its bounds stand for the
  // rest. A screen's texts in one font come to about a hundred glyphs.
  static constexpr size_t kBoxesPerBatch = 128;

  // True when the sprite cannot cover a pixel when filled: its corners lie on
  // one row or one column, and no vertex shader moves them. Such a triangle
  // makes no fragment, so leaving the sprite out changes no pixel (outlines in
  // wireframe are another matter: the caller decides).
  static bool coversNoArea(const cSprite& sprite);

  // Opens a frame over storage: no batches, an empty current batch.
  void begin(const Storage& storage, const PixelMapping& mapping, GrowStorage grow);
  // Closes the frame's list: the current batch joins it when it has content.
  // When sprites joined earlier batches, the storage is rewritten in batch
  // order so that every batch's vertices and indices follow each other again.
  // The storage is not written after this.
  void end();
  // Zero vertices and indices written (after the frame was drawn).
  void resetFrameCounts();
  bool isOpen() const { return open_; }

  // Tessellates sprite (grid x grid cells) into the storage, continuing the
  // current batch when its texture, flags, shader and constants are the same,
  // else joining an earlier such batch when nothing since shares its pixels,
  // otherwise closing the current batch. Nothing is drawn outside a frame, for a grid of 0,
  // for a sprite of more than 65,536 vertices, or when the storage cannot grow.
  void addSprite(const cSprite& sprite, const TextureView& texture, uint32_t flags);
  // Closes the current batch when it has content; the mesh or effect becomes
  // the current batch. The records must outlive the frame's batch draw.
  void addMesh(cMeshRecord* mesh, uint32_t flags);
  // reach: the box (device pixels) the effect draws in, null when unknown.
  // Sprites pass an effect whose reach they do not meet; one without a
  // reach is passed by none.
  void addParticles(cParticleRecord* effect, const Box* reach = nullptr);

  // The closed batches in drawing order (after end(): the whole frame).
  // Between begin() and end() a batch that sprites joined later does not yet
  // have its final first vertex and index.
  const std::list<cBatch>& batches() const { return batches_; }
  const cBatch& currentBatch() const { return current_; }
  uint32_t frameVertexCount() const { return frameVertexCount_; }
  uint32_t frameIndexCount() const { return frameIndexCount_; }

private:
  // Where a batch's sprites lie in the storage: consecutive sprites share a piece.
  struct Piece {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };
  // What the reordering knows of a batch, beside it (runs_[i] is the i-th
  // batch of the list, runs_[batches_.size()] the current one).
  struct Run {
    bool fixed = false;   // a mesh, shader or stencil batch, an effect of unknown reach: never passed
    bool empty = true;
    size_t sprites = 0;
    Box bounds;
    std::vector<Box> boxes;   // the first kBoxesPerBatch sprites' boxes
    std::vector<Piece> pieces;
    void reset();
    void addBox(const Box& box);
    void add(const Box& box, const Piece& piece);
    bool meets(const Box& box) const;
    bool meetsRun(const Run& other) const;
  };
  static bool sameKind(const cBatch& a, const cBatch& b);
  // At the frame's end: a batch moves up to the next batch of its kind when
  // nothing in between shares its pixels (what joining earlier could not do
  // when the later sprites lay under something drawn in between).
  void joinLaterBatches();

  Box boxOf(const cSprite& sprite) const;
  // The earlier batch the sprite may join, or batches_.end().
  std::list<cBatch>::iterator findEarlierBatch(const Box& box, const std::shared_ptr<host::gfx::Texture>& texture,
                                               uint32_t flags, std::list<cShaderConstant>* constants,
                                               size_t& index);
  Run& run(size_t index);
  void rewriteInBatchOrder();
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
  std::vector<Run> runs_;   // kept across frames: their vectors keep their memory
  std::vector<std::list<cBatch>::iterator> order_;
  std::vector<char> gone_;
  bool reordered_ = false;
  std::vector<uint8_t> scratchVertices_;
  std::vector<uint16_t> scratchIndices_;
};

} // namespace Engine
