// The frame's sprite tessellation and batching; see SpriteBatch.h.
#include "engine/platform/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Color.h"
#include "engine/platform/VertexShader.h"
#include "engine/ui/RenderType.h"
#include "engine/ui/Sprite.h"

namespace Engine {
namespace {

// Copied into the vertex storage byte for byte, so the order and size of these fields are the
// buffer's layout.
struct SpriteVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
// Offsets into the storage are counted in kVertexStride while one vertex is copied by its sizeof;
// if the two differed, neighbouring vertices would overlap or leave gaps.
static_assert(sizeof(SpriteVertex) == cSpriteBatch::kVertexStride, "the sprite vertex is 24 bytes");

// A colour as fractions, so that four corner colours can be weighted and summed before they are
// packed into bytes again.
struct Channels {
  float a, r, g, b;
};

// As D3DXCOLOR does: byte x (1 / 255) in single precision.
Channels unpack(uint32_t argb) {
  const float k = 1.0f / 255.0f;
  return Channels{float(argb >> 24) * k, float((argb >> 16) & 0xFF) * k, float((argb >> 8) & 0xFF) * k,
                  float(argb & 0xFF) * k};
}

} // namespace

// Uses exact comparison, so a NaN corner gives false, and so does a flat but slanted sprite. A
// sprite with a vertex shader is not judged by its corners, since the shader may move them.
bool cSpriteBatch::coversNoArea(const cSprite& sprite) {
  if (sprite.vertexShader != nullptr) return false;
  const cSpriteCorner* c = sprite.corner;
  // Every grid vertex is a blend of the corners, so it lies on their row or column too.
  const bool oneColumn = c[0].x == c[1].x && c[0].x == c[2].x && c[0].x == c[3].x;
  const bool oneRow = c[0].y == c[1].y && c[0].y == c[2].y && c[0].y == c[3].y;
  return oneColumn || oneRow;
}

void cSpriteBatch::begin(const Storage& storage, const PixelMapping& mapping, GrowStorage grow) {
  storage_ = storage;
  mapping_ = mapping;
  grow_ = std::move(grow);
  batches_.clear();
  current_ = cBatch();
  // runs_ runs parallel to batches_: entry i describes batch i, and the entry at batches_.size()
  // describes current_. The vector outlives a frame, so entry 0 must be cleared of what the last
  // frame left.
  run(0).reset();
  reordered_ = false;
  frameVertexCount_ = 0;
  frameIndexCount_ = 0;
  rangeBase_ = 0;
  open_ = true;
}

// The order matters: the current batch has to be in the list before the joining looks at it, and
// the rewrite needs storage_, which is dropped afterwards. A second call finds open_ false and
// touches no batch.
void cSpriteBatch::end() {
  if (open_ && current_.hasContent()) batches_.push_back(current_);
  if (open_) joinLaterBatches();
  if (open_ && reordered_) rewriteInBatchOrder();
  reordered_ = false;
  open_ = false;
  storage_ = Storage();
  grow_ = nullptr;
}

// rangeBase_ has to restart along with the counts: addSprite subtracts it from frameVertexCount_
// as unsigned numbers, and a base above the count would wrap.
void cSpriteBatch::resetFrameCounts() {
  frameVertexCount_ = 0;
  frameIndexCount_ = 0;
  rangeBase_ = 0;
}

// Starts the next batch at the current end of the storage. A caller that opens a new index range
// must move rangeBase_ first, because baseVertex is copied from it here.
void cSpriteBatch::closeBatch(const std::shared_ptr<host::gfx::Texture>& texture, uint32_t flags,
                              uint32_t shader, std::list<cShaderConstant>* constants) {
  // NOTE: an empty batch is never kept, so no frame draws a call of nothing.
  if (current_.hasContent()) batches_.push_back(current_);
  current_ = cBatch();
  current_.texture = texture;
  current_.firstVertex = frameVertexCount_;
  current_.firstIndex = frameIndexCount_;
  current_.renderFlags = flags;
  current_.vertexShader = shader;
  current_.shaderConstants = constants;
  current_.baseVertex = rangeBase_;
  // If a batch was just pushed this is the following slot; if the old one was empty and dropped,
  // it is the same slot, used again.
  run(batches_.size()).reset();
}

// bounds keeps its old value, which is why its readers must look at empty first.
void cSpriteBatch::Run::reset() {
  fixed = false;
  empty = true;
  sprites = 0;
  boxes.clear();
  pieces.clear();
}

void cSpriteBatch::Run::addBox(const Box& box) {
  if (empty) {
    bounds = box;
    empty = false;
  } else {
    bounds.x0 = std::min(bounds.x0, box.x0);
    bounds.y0 = std::min(bounds.y0, box.y0);
    bounds.x1 = std::max(bounds.x1, box.x1);
    bounds.y1 = std::max(bounds.y1, box.y1);
  }
  // sprites goes on counting after boxes is full. A count above boxes.size() is therefore the sign
  // that the list is incomplete and only bounds can be relied on.
  if (sprites++ < kBoxesPerBatch) boxes.push_back(box);
}

// Merges a piece that directly follows the last one in both vertices and indices: 4 vertices and 6
// indices at 0, then the same at 4 and 6, become one piece of 8 and 12. This is sound because
// rewriteInBatchOrder moves a whole piece by a single shift.
void cSpriteBatch::Run::add(const Box& box, const Piece& piece) {
  addBox(box);
  if (!pieces.empty()) {
    Piece& last = pieces.back();
    if (last.firstVertex + last.vertexCount == piece.firstVertex &&
        last.firstIndex + last.indexCount == piece.firstIndex) {
      last.vertexCount += piece.vertexCount;
      last.indexCount += piece.indexCount;
      return;
    }
  }
  pieces.push_back(piece);
}

// May answer true for runs that only come near each other, which merely costs a join. With an
// incomplete box list this run is represented by its bounds.
bool cSpriteBatch::Run::meetsRun(const Run& other) const {
  if (empty || other.empty || !bounds.meets(other.bounds)) return false;
  if (sprites > boxes.size()) return other.meets(bounds);
  for (const Box& b : boxes)
    if (other.meets(b)) return true;
  return false;
}

bool cSpriteBatch::Run::meets(const Box& box) const {
  if (empty || !bounds.meets(box)) return false;
  // Past the kept boxes only the bounds are known.
  if (sprites > boxes.size()) return true;
  for (const Box& b : boxes)
    if (b.meets(box)) return true;
  return false;
}

// Growing the vector moves its elements, so a returned reference is good only until a call with an
// index beyond the present size.
cSpriteBatch::Run& cSpriteBatch::run(size_t index) {
  if (runs_.size() <= index) runs_.resize(index + 1);
  return runs_[index];
}

// Gives the pixel box used for overlap tests. The mapping must match the one addSprite applies to
// vertices, or sprites could be reordered across others they touch. In a window, corners from 10
// to 20 give 8.5 to 20.5, margin included.
cSpriteBatch::Box cSpriteBatch::boxOf(const cSprite& sprite) const {
  // Every grid vertex is a blend of the four corners, so their box holds the sprite.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Box box{kInf, kInf, -kInf, -kInf};
  for (const cSpriteCorner& c : sprite.corner) {
    float x = c.x, y = c.y;
    if (mapping_.fullscreen) {
      x = x * mapping_.scaleX + mapping_.offsetX;
      y = y * mapping_.scaleY + mapping_.offsetY;
    } else {
      x -= 0.5f;
      y -= 0.5f;
    }
    // std::min and std::max would silently skip a NaN here and leave the box too small. An
    // infinite box keeps such a sprite from being moved past others.
    if (std::isnan(x) || std::isnan(y)) return Box{-kInf, -kInf, kInf, kInf};
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
  }
  // A pixel of margin: edges on pixel centres, and lines in wireframe mode.
  box.x0 -= 1.0f;
  box.y0 -= 1.0f;
  box.x1 += 1.0f;
  box.y1 += 1.0f;
  return box;
}

// Walks back from the newest batch to one the sprite can join, which means drawing it before
// everything passed on the way. Returns end() when there is none; index is set only on success.
std::list<cBatch>::iterator cSpriteBatch::findEarlierBatch(const Box& box,
                                                           const std::shared_ptr<host::gfx::Texture>& texture,
                                                           uint32_t flags, std::list<cShaderConstant>* constants,
                                                           size_t& index) {
  size_t i = batches_.size();
  const Run& current = run(i);
  // The current batch is not in the list yet but is drawn last, so it is the first one the sprite
  // would have to pass.
  if (current.fixed || current.meets(box)) return batches_.end();
  auto it = batches_.end();
  while (i > 0) {
    --i;
    --it;
    const Run& r = runs_[i];
    // A fixed batch is a barrier: it is neither joined nor passed, whatever its box.
    if (r.fixed) break;
    const cBatch& b = *it;
    // Joining it draws the sprite after its sprites: only what came since must stay clear.
    if (b.isSprite() && b.texture == texture && b.renderFlags == flags && b.vertexShader == 0 &&
        b.shaderConstants == constants && b.baseVertex == rangeBase_) {
      index = i;
      return it;
    }
    // The kinds differ, so the sprite would have to go underneath this batch, which changes the
    // picture where they overlap.
    if (r.meets(box)) break;
  }
  return batches_.end();
}

// baseVertex is part of the kind because a batch is drawn with one base; indices counted from
// different bases cannot share it.
bool cSpriteBatch::sameKind(const cBatch& a, const cBatch& b) {
  return a.isSprite() && b.isSprite() && a.texture == b.texture && a.renderFlags == b.renderFlags &&
         a.vertexShader == b.vertexShader && a.shaderConstants == b.shaderConstants && a.baseVertex == b.baseVertex;
}

// Catches what findEarlierBatch cannot: an earlier batch that may be delayed to a later one. With
// A1, B, A2, where A2 overlaps B but A1 does not, A1 moves past B and the result is B, A1+A2.
void cSpriteBatch::joinLaterBatches() {
  const size_t n = batches_.size();
  if (n < 2) return;
  order_.clear();
  for (auto it = batches_.begin(); it != batches_.end(); ++it) order_.push_back(it);
  // Joined batches are only marked during the search, so that order_, runs_ and the loop indices
  // keep matching.
  gone_.assign(n, 0);
  bool joined = false;
  for (size_t j = 1; j < n; ++j) {
    cBatch& later = *order_[j];
    if (runs_[j].fixed || !later.isSprite()) continue;
    for (size_t i = j; i-- > 0;) {
      if (gone_[i]) continue;
      if (runs_[i].fixed || !sameKind(*order_[i], later)) continue;
      // The nearest earlier batch of its kind moves up to it when nothing in
      // between shares its pixels.
      bool clear = true;
      // Moving batch i up to j draws it after everything between them, so a fixed batch or a
      // shared pixel there forbids it. Batches already moved away no longer count.
      for (size_t k = i + 1; k < j && clear; ++k)
        if (!gone_[k] && (runs_[k].fixed || runs_[i].meetsRun(runs_[k]))) clear = false;
      if (clear) {
        Run& from = runs_[i];
        Run& to = runs_[j];
        // The earlier batch's pieces go in front, which keeps its sprites beneath those of the
        // later one.
        to.pieces.insert(to.pieces.begin(), from.pieces.begin(), from.pieces.end());
        for (const Box& b : from.boxes)
          if (to.boxes.size() < kBoxesPerBatch) to.boxes.push_back(b);
        // Boxes past the kept ones are known by the bounds only, as for any run.
        const size_t sprites = from.sprites + to.sprites;
        to.bounds.x0 = std::min(to.bounds.x0, from.bounds.x0);
        to.bounds.y0 = std::min(to.bounds.y0, from.bounds.y0);
        to.bounds.x1 = std::max(to.bounds.x1, from.bounds.x1);
        to.bounds.y1 = std::max(to.bounds.y1, from.bounds.y1);
        // The sum exceeds boxes.size() if either run had lost boxes or the joined list hit its
        // limit, so the incomplete mark survives the join.
        to.sprites = sprites;
        later.vertexCount += order_[i]->vertexCount;
        later.triangleCount += order_[i]->triangleCount;
        gone_[i] = 1;
        joined = true;
      }
      // Only the nearest batch of the kind is tried. Chains still collapse: A1 joins A2, and when
      // A3 is reached A2 brings A1 along.
      break;
    }
  }
  if (!joined) return;
  // The list and the runs without the batches that moved up.
  size_t kept = 0;
  // Erasing from a list leaves the other iterators in order_ valid. Swapping closes the gaps in
  // runs_ so that entry i again belongs to batch i, with the discarded runs left behind the kept
  // ones.
  for (size_t i = 0; i < n; ++i) {
    if (gone_[i]) {
      batches_.erase(order_[i]);
      continue;
    }
    if (kept != i) std::swap(runs_[kept], runs_[i]);
    ++kept;
  }
  reordered_ = true;
}

// Puts each batch's pieces next to each other, as a batch is described by one start and one count.
// It reads from copies because a piece may land on data that has not been moved yet.
void cSpriteBatch::rewriteInBatchOrder() {
  scratchVertices_.assign(storage_.vertices, storage_.vertices + size_t(frameVertexCount_) * kVertexStride);
  scratchIndices_.assign(storage_.indices, storage_.indices + frameIndexCount_);
  uint32_t vertex = 0, index = 0;
  size_t i = 0;
  for (cBatch& b : batches_) {
    const Run& r = runs_[i++];
    b.firstVertex = vertex;
    b.firstIndex = index;
    if (!b.isSprite()) continue;
    for (const Piece& p : r.pieces) {
      std::memcpy(storage_.vertices + size_t(vertex) * kVertexStride,
                  scratchVertices_.data() + size_t(p.firstVertex) * kVertexStride, size_t(p.vertexCount) * kVertexStride);
      // Indices count from the batch's range base, which stays where it was:
      // each range's batches fill the same vertices in another order.
      const uint32_t shift = vertex - p.firstVertex;
      const uint16_t* from = scratchIndices_.data() + p.firstIndex;
      uint16_t* to = storage_.indices + index;
      // The shift may be negative and then wraps, which the cut to 16 bits undoes: a piece moved
      // from vertex 8 to 4 turns index 9 into 5.
      for (uint32_t k = 0; k < p.indexCount; ++k) to[k] = uint16_t(from[k] + shift);
      vertex += p.vertexCount;
      index += p.indexCount;
    }
  }
}

// Makes sure the storage can take this many more entries, growing it if allowed. The sums are
// 64-bit so that they cannot wrap. On false, storage_ is unchanged.
bool cSpriteBatch::makeRoom(uint32_t vertices, uint32_t indices) {
  const uint64_t needVertices = uint64_t(frameVertexCount_) + vertices;
  const uint64_t needIndices = uint64_t(frameIndexCount_) + indices;
  if (needVertices <= storage_.vertexCapacity && needIndices <= storage_.indexCapacity) return true;
  // Two indices per vertex is more than any grid needs (grid 1 takes 1.5).
  const uint64_t maxIndices = uint64_t(kMaxFrameVertices) * 2;
  if (!grow_ || needVertices > kMaxFrameVertices || needIndices > maxIndices) return false;
  // Doubling keeps the copies of a growing frame linear in its size.
  const uint64_t wantVertices = std::min<uint64_t>(
      std::max<uint64_t>(needVertices, uint64_t(storage_.vertexCapacity) * 2), kMaxFrameVertices);
  const uint64_t wantIndices =
      std::min<uint64_t>(std::max<uint64_t>(needIndices, uint64_t(storage_.indexCapacity) * 2), maxIndices);
  // The callback starts from the present storage. What it returns must also hold the vertices and
  // indices written so far, since the frame's offsets go on counting from the start.
  Storage grown = storage_;
  if (!grow_(uint32_t(wantVertices), uint32_t(wantIndices), grown)) return false;
  // Checked against what is needed, not what was asked for, so a callback may grant less than the
  // doubled size.
  if (grown.vertices == nullptr || grown.indices == nullptr || needVertices > grown.vertexCapacity ||
      needIndices > grown.indexCapacity)
    return false;
  storage_ = grown;
  return true;
}

void cSpriteBatch::addSprite(const cSprite& sprite, const TextureView& texture, uint32_t flags) {
  if (!open_) return;
  const uint32_t n = sprite.grid;
  // NOTE: a grid of 0 has no cells (its fractions would be 0 / 0): nothing to draw.
  if (n == 0) return;
  // More than 65,536 vertices (grid above 255) cannot be indexed in 16 bits.
  if (n > 255) return;
  // Grid 1 gives 4 vertices and 6 indices; grid 255 gives 65,536 and 390,150. The limits above
  // come first, so these products cannot overflow.
  const uint32_t vertexCount = (n + 1) * (n + 1);
  const uint32_t indexCount = 6 * n * n;

  const std::shared_ptr<host::gfx::Texture>& T = texture.texture;
  const uint32_t S = sprite.vertexShader != nullptr ? sprite.vertexShader->getShaderHandle() : 0;
  std::list<cShaderConstant>* K = sprite.shaderConstants;

  // Comes before any change to batches or runs, so a sprite that finds no room leaves no trace.
  if (!makeRoom(vertexCount, indexCount)) return;

  // A shader moves the vertices elsewhere, and the stencil carries a sprite's
  // pixels over to later ones: such sprites keep their place.
  const bool fixed = S != 0 || (flags & (RT_STENCIL_WRITE | RT_STENCIL_TEST)) != 0;
  const Box box = boxOf(sprite);
  // True when this sprite would take the vertices sharing one base past kRangeVertices, the limit
  // that bounds the 16-bit indices.
  const bool newRange = uint64_t(frameVertexCount_ - rangeBase_) + vertexCount > kRangeVertices;
  auto target = batches_.end();
  size_t runIndex = batches_.size();
  if (frameVertexCount_ != 0 || !current_.isSprite()) {
    const bool same = current_.isSprite() && current_.texture == T && current_.renderFlags == flags &&
                      current_.vertexShader == S && current_.shaderConstants == K;
    // A sprite that starts a new range cannot join an older batch, whose indices count from the
    // previous base.
    if (!same && !newRange && !fixed) target = findEarlierBatch(box, T, flags, K, runIndex);
    if ((!same || newRange) && target == batches_.end()) {
      if (newRange) rangeBase_ = frameVertexCount_;
      closeBatch(T, flags, S, K);
      runIndex = batches_.size();
    }
  } else {
    // The frame's first sprite vertices: the empty current batch takes them.
    current_.texture = T;
    current_.renderFlags = flags;
    current_.vertexShader = S;
    current_.shaderConstants = K;
  }
  cBatch& into = target == batches_.end() ? current_ : *target;
  Run& intoRun = run(runIndex);
  intoRun.fixed = intoRun.fixed || fixed;
  // Data is appended at the end of the storage even when the sprite joins an earlier batch. The
  // piece records where it lies, and end() later moves it into place.
  intoRun.add(box, Piece{frameVertexCount_, vertexCount, frameIndexCount_, indexCount});
  if (target != batches_.end()) reordered_ = true;

  // Vertices, rows outer.
  const cSpriteCorner* c = sprite.corner;
  const Channels col[4] = {unpack(c[0].color), unpack(c[1].color), unpack(c[2].color), unpack(c[3].color)};
  const float fn = float(n);
  const uint32_t B = frameVertexCount_;
  uint8_t* out = storage_.vertices + size_t(B) * kVertexStride;
  for (uint32_t r = 0; r <= n; ++r) {
    const float fi = float(r) / fn;
    for (uint32_t k = 0; k <= n; ++k) {
      const float fj = float(k) / fn;
      const float fij = fi * fj;
      SpriteVertex v;
      // Bilinear blend: fi runs from corner 0 to 2, fj from corner 0 to 1, and at fi = fj = 1 the
      // terms add up to corner 3. With x at 0, 10, 0, 10 the middle vertex gets 5.
      v.x = c[0].x + (c[2].x - c[0].x) * fi + (c[1].x - c[0].x) * fj + (c[3].x - c[2].x - c[1].x + c[0].x) * fij;
      v.y = c[0].y + (c[2].y - c[0].y) * fi + (c[1].y - c[0].y) * fj + (c[3].y - c[2].y - c[1].y + c[0].y) * fij;
      if (mapping_.fullscreen) {
        v.x = v.x * mapping_.scaleX + mapping_.offsetX;
        v.y = v.y * mapping_.scaleY + mapping_.offsetY;
      } else {
        v.x -= 0.5f;
        v.y -= 0.5f;
      }
      v.z = 0.0f;
      // The four weights add up to 1, 0.25 each in the middle, so corners of one colour keep it
      // across the grid up to rounding.
      const float w0 = (1.0f - fi) * (1.0f - fj), w1 = (1.0f - fi) * fj, w2 = fi * (1.0f - fj), w3 = fij;
      const float a = w0 * col[0].a + w1 * col[1].a + w2 * col[2].a + w3 * col[3].a;
      const float red = w0 * col[0].r + w1 * col[1].r + w2 * col[2].r + w3 * col[3].r;
      const float g = w0 * col[0].g + w1 * col[1].g + w2 * col[2].g + w3 * col[3].g;
      const float b = w0 * col[0].b + w1 * col[1].b + w2 * col[2].b + w3 * col[3].b;
      v.color = packChannel(a) << 24 | packChannel(red) << 16 | packChannel(g) << 8 | packChannel(b);
      // uStart and uEnd are fractions scaled by the view: 0 to 1 with a uScale of 0.5 ends at 0.5.
      v.u = (sprite.uStart + fj * (sprite.uEnd - sprite.uStart)) * texture.uScale;
      v.v = (sprite.vStart + fi * (sprite.vEnd - sprite.vStart)) * texture.vScale;
      std::memcpy(out, &v, sizeof v);
      out += kVertexStride;
    }
  }

  // Indices, relative to the range's first vertex; two triangles a cell.
  const uint32_t local = B - rangeBase_;
  uint16_t* idx = storage_.indices + frameIndexCount_;
  for (uint32_t r = 0; r < n; ++r) {
    for (uint32_t k = 0; k < n; ++k) {
      // a is the cell's upper left vertex and b the one a row below. Grid 1 with local 4 yields 4,
      // 6, 5 and 5, 6, 7: both triangles share the diagonal and turn the same way.
      const uint32_t a = local + r * (n + 1) + k;
      const uint32_t b = local + (r + 1) * (n + 1) + k;
      const uint16_t cell[6] = {uint16_t(a), uint16_t(b), uint16_t(a + 1), uint16_t(a + 1), uint16_t(b),
                                uint16_t(b + 1)};
      std::memcpy(idx, cell, sizeof cell);
      idx += 6;
    }
  }

  into.vertexCount += vertexCount;
  into.triangleCount += 2 * n * n;
  // The counts move on last, because the write positions above are derived from their old values.
  frameVertexCount_ += vertexCount;
  frameIndexCount_ += indexCount;
}

void cSpriteBatch::addMesh(cMeshRecord* mesh, uint32_t flags) {
  if (mesh == nullptr) return;
  closeBatch(nullptr, flags, 0, nullptr);
  current_.mesh = mesh;
  // Must follow closeBatch, which resets the run. Nothing here tells which pixels a mesh covers,
  // so no sprite may be moved across it.
  run(batches_.size()).fixed = true;
}

// With a reach, later sprites clear of it may still join batches before the effect; without one it
// is a barrier like a mesh. reach is compared with boxOf results, so it has to be in back-buffer
// pixels.
void cSpriteBatch::addParticles(cParticleRecord* effect, const Box* reach) {
  if (effect == nullptr) return;
  closeBatch(nullptr, 0, 0, nullptr);
  current_.particles = effect;
  Run& r = run(batches_.size());
  if (reach == nullptr) {
    r.fixed = true;
    return;
  }
  // As a sprite's box: a pixel of margin, and a NaN meets everything.
  Box box = *reach;
  box.x0 -= 1.0f;
  box.y0 -= 1.0f;
  box.x1 += 1.0f;
  box.y1 += 1.0f;
  // Only the box is recorded: particles put no vertices into this storage, so there is no piece to
  // move.
  r.addBox(box);
}

} // namespace Engine
