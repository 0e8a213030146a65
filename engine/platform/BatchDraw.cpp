// The batch draw: states per render flag, sprite triangles, meshes and particle
// effects on the graphics device; see BatchDraw.h.
#include "engine/platform/BatchDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/platform/Animation.h"
#include "engine/platform/Mesh.h"
#include "engine/platform/SpriteBatch.h"
#include "engine/ui/MeshRecord.h"
#include "engine/ui/ParticleRecord.h"
#include "engine/ui/RenderType.h"
#include "host/FxInstance.h"

namespace Engine {
namespace {

namespace Blend = host::gfx::Blend;
using host::gfx::RenderState;
namespace TextureAddress = host::gfx::TextureAddress;
namespace TextureFilter = host::gfx::TextureFilter;
using host::gfx::TextureStageState;

// The alpha a pixel must pass to mark the stencil, and the high reference.
constexpr uint32_t kStencilAlphaRef = 0x88;
// Used by draw for RT_ALPHA_REF_HIGH on batches with neither stencil flag; without that flag such
// batches get 0.
constexpr uint32_t kHighAlphaRef = 0xA0;

// Sets the factors for source * src + target * dest. The default is ordinary alpha blending,
// RT_BLEND_ADD adds the alpha-weighted source to the target, and RT_BLEND_MULTIPLY gives target *
// source. Because the first match wins, a batch with both the add and multiply flags is drawn
// additively.
void setBlend(host::gfx::Device& d, uint32_t flags) {
  // First match wins.
  uint32_t src = Blend::SrcAlpha, dest = Blend::InvSrcAlpha;
  // Both flags give the same factors; they differ in the full-screen filter choice of
  // setSpriteStates.
  if (flags & (RT_BLEND_DESTCOLOR | RT_BLEND_DESTCOLOR_POINT)) {
    src = Blend::DestColor;
    dest = Blend::SrcAlpha;
  } else if (flags & RT_BLEND_ADD) {
    src = Blend::SrcAlpha;
    dest = Blend::One;
  } else if (flags & RT_BLEND_MULTIPLY) {
    src = Blend::Zero;
    dest = Blend::SrcColor;
  }
  d.setRenderState(RenderState::SrcBlend, src);
  d.setRenderState(RenderState::DestBlend, dest);
}

} // namespace

// Copies the elements in storage order without transposing, so the translation stays in row m[3],
// where drawMesh adjusts it.
host::gfx::Matrix toHost(const cMatrix& m) {
  host::gfx::Matrix out;
  static_assert(sizeof out.m == sizeof m.m, "both matrices are sixteen floats");
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

cBatchDraw::cBatchDraw(host::gfx::Device& device) : device_(device) {}

cBatchDraw::~cBatchDraw() = default;

// The device adds baseVertex to each index it reads, which lets 16-bit indices reach past the
// first 65,536 vertices: with a base of 65,536, index 10 reads vertex 65,546. Whatever binds other
// buffers has to call this before sprites are drawn again.
void cBatchDraw::bindSpriteBuffers(const Setup& setup, uint32_t baseVertex) {
  device_.setIndices(setup.spriteIndices, baseVertex);
  device_.setStreamSource(0, setup.spriteVertices, cSpriteBatch::kVertexStride);
}

// Linear wins when both flags are set, and point filtering is used when neither is.
void cBatchDraw::setFilters(uint32_t flags) {
  uint32_t filter = TextureFilter::Point;
  if (flags & RT_FILTER_LINEAR)
    filter = TextureFilter::Linear;
  else if (flags & RT_FILTER_ANISOTROPIC)
    filter = TextureFilter::Anisotropic;
  device_.setTextureStageState(0, TextureStageState::MagFilter, filter);
  device_.setTextureStageState(0, TextureStageState::MinFilter, filter);
}

// Sets filters, addressing and vertex input for a batch. The full-screen block has to stay behind
// setFilters, since it overrides what that call chose.
void cBatchDraw::setSpriteStates(const cBatch& b, const Setup& setup) {
  setFilters(b.renderFlags);
  const uint32_t address = (b.renderFlags & RT_TILE) ? TextureAddress::Mirror : TextureAddress::Clamp;
  device_.setTextureStageState(0, TextureStageState::AddressU, address);
  device_.setTextureStageState(0, TextureStageState::AddressV, address);

  bool shader = false;
  if (b.vertexShader != 0 && device_.setVertexShader(b.vertexShader) == host::gfx::Result::Ok) {
    shader = true;
    // Registers 0 to 3 take the view-projection matrix. The batch's own constants follow, so one
    // aimed at those registers replaces part of the matrix.
    device_.setVertexShaderConstant(0, &setup.viewProjection.m[0][0], 4);
    if (b.shaderConstants != nullptr)
      for (const cShaderConstant& c : *b.shaderConstants) device_.setVertexShaderConstant(c.reg, c.data, c.count);
  }
  // NOTE: a shader the device no longer knows (released meanwhile) draws with
  // the fixed-function sprite format rather than whatever was set before.
  if (!shader) device_.setFvf(cSpriteBatch::kVertexFormat);

  // In full screen the filter flags give way to anisotropic filtering. RT_BLEND_DESTCOLOR_POINT is
  // the exception: it forces point magnification and keeps the minification filter from
  // setFilters.
  if (setup.fullscreen) {
    if (b.renderFlags & RT_BLEND_DESTCOLOR_POINT) {
      device_.setTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Point);
    } else {
      device_.setTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Anisotropic);
      device_.setTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Anisotropic);
    }
  }
}

// Replays the batches in list order, which is also their painting order. A batch with
// RT_STENCIL_WRITE is drawn twice, first into the stencil and then in colour, but the total counts
// the colour pass alone: ten triangles add 10, not 20. Particle effects add nothing.
uint32_t cBatchDraw::draw(const std::list<cBatch>& batches, const Setup& setup) {
  uint32_t triangles = 0;
  bindSpriteBuffers(setup, 0);
  for (const cBatch& b : batches) {
    const uint32_t flags = b.renderFlags;
    // Bound before the stencil pass because the alpha test there reads it. A mesh binds its own
    // texture later, in its colour pass.
    device_.setTexture(0, setup.wireframe ? nullptr : b.texture);

    if (flags & RT_STENCIL_WRITE) {
      // NOTE: the pass sets every state it depends on itself, so it does not
      // inherit the previous batch's blend, alpha test, filters or shader: the
      // colour stays as it is (ZERO/ONE with blending on) and the stencil takes
      // 1 only where the batch's alpha passes 0x88.
      device_.setRenderState(RenderState::StencilEnable, 1);
      device_.setRenderState(RenderState::StencilFunc, host::gfx::Cmp::Always);
      device_.setRenderState(RenderState::StencilRef, 1);
      device_.setRenderState(RenderState::StencilMask, 0xFFFFFFFFu);
      device_.setRenderState(RenderState::StencilWriteMask, 0xFFFFFFFFu);
      device_.setRenderState(RenderState::StencilZFail, host::gfx::StencilOp::Keep);
      device_.setRenderState(RenderState::StencilFail, host::gfx::StencilOp::Keep);
      device_.setRenderState(RenderState::StencilPass, host::gfx::StencilOp::Replace);
      device_.setRenderState(RenderState::AlphaRef, kStencilAlphaRef);
      device_.setRenderState(RenderState::AlphaFunc, host::gfx::Cmp::Greater);
      device_.setRenderState(RenderState::AlphaTestEnable, 1);
      device_.setRenderState(RenderState::AlphaBlendEnable, 1);
      device_.setRenderState(RenderState::SrcBlend, Blend::Zero);
      device_.setRenderState(RenderState::DestBlend, Blend::One);
      // Meshes are left out because drawMesh sets their vertex format and buffers itself.
      if (b.isSprite()) setSpriteStates(b, setup);
      drawContent(b, setup, true);
      // The reset has to happen here: the branch below that sets AlphaRef is skipped for
      // stencil-writing batches, and the colour pass would otherwise still test against 0x88.
      device_.setRenderState(RenderState::AlphaRef, 0);
      device_.setRenderState(RenderState::StencilEnable, 0);
    }

    // Draws where the stencil holds 1 and keeps the marks, so several batches in a row can use one
    // mask. With both flags set, the batch's colour pass is limited to the stencil this way as
    // well.
    if (flags & RT_STENCIL_TEST) {
      device_.setRenderState(RenderState::StencilEnable, 1);
      device_.setRenderState(RenderState::StencilRef, 1);
      device_.setRenderState(RenderState::StencilFunc, host::gfx::Cmp::Equal);
      device_.setRenderState(RenderState::StencilPass, host::gfx::StencilOp::Keep);
    }
    // The first batch without a stencil flag ends the masking; until then the stencil test stays
    // on from batch to batch. RT_ALPHA_REF_HIGH is looked at in this branch alone.
    if (!(flags & (RT_STENCIL_WRITE | RT_STENCIL_TEST))) {
      device_.setRenderState(RenderState::StencilEnable, 0);
      device_.setRenderState(RenderState::AlphaRef, (flags & RT_ALPHA_REF_HIGH) ? kHighAlphaRef : 0);
    }
    // Must come after the stencil pass, which left the factors at ZERO/ONE and would keep the
    // colour pass invisible.
    setBlend(device_, flags);
    const uint32_t on = (flags & RT_OPAQUE) ? 0 : 1;
    device_.setRenderState(RenderState::AlphaBlendEnable, on);
    device_.setRenderState(RenderState::AlphaTestEnable, on);

    if (b.mesh == nullptr) setSpriteStates(b, setup);
    triangles += drawContent(b, setup, false);
  }
  return triangles;
}

// Chooses what to draw, a mesh taking precedence over an effect, and returns the triangles drawn.
// Failed draws and particle effects count as 0.
uint32_t cBatchDraw::drawContent(const cBatch& b, const Setup& setup, bool stencilPass) {
  if (b.mesh != nullptr) return drawMesh(b, setup, stencilPass);
  if (b.particles != nullptr) {
    drawParticleEffect(*b.particles, setup);
    return 0;
  }
  // The second test keeps the unsigned subtraction below from wrapping round to a huge number.
  if (b.triangleCount == 0 || b.firstVertex < b.baseVertex) return 0;
  bindSpriteBuffers(setup, b.baseVertex);
  // The first argument is the lowest vertex relative to the base: firstVertex 65,600 with
  // baseVertex 65,536 gives 64.
  if (device_.drawIndexedPrimitive(b.firstVertex - b.baseVertex, b.vertexCount, b.firstIndex, b.triangleCount) !=
      host::gfx::Result::Ok)
    return 0;
  return b.triangleCount;
}

// Fits any depth between the planes without changing the order of depths. The middle half of the
// range is returned unchanged and the rest is squeezed towards a limit short of each plane. With
// planes 0 and 1000, depths 250 to 750 stay as they are; 1000 has t = 250 and room = 187.5, so it
// becomes 500 + 250 + 187.5 * 250 / 437.5, about 857. However large the depth, the result does not
// pass 937.5.
float cBatchDraw::meshDepth(float depth, float nearZ, float farZ) {
  const float centre = 0.5f * (nearZ + farZ);
  const float half = 0.5f * (farZ - nearZ);
  const float kept = 0.5f * half;
  const float room = 0.375f * half;
  const float d = depth - centre;
  const float t = std::fabs(d) - kept;
  // Written as a negation so that a NaN depth also returns here, unchanged.
  if (!(t > 0.0f)) return depth;
  // kept + room * t / (t + room): slope 1 where it joins the kept middle,
  // nearing kept + room far away.
  const float squeezed = kept + room * (t / (t + room));
  return centre + (d < 0.0f ? -squeezed : squeezed);
}

// Draws one mesh with the buffers the setup's callback finds for it. The stencil pass needs only
// the shape and the alpha, so it goes without lighting, material, filters and a texture of its
// own. It also leaves the sprite buffers unbound, because draw goes straight on to the same mesh's
// colour pass, which binds them again at its end.
uint32_t cBatchDraw::drawMesh(const cBatch& b, const Setup& setup, bool stencilPass) {
  const cMeshRecord& R = *b.mesh;
  if (!R.mesh) return 0;
  const cMesh& M = *R.mesh;
  MeshBuffers buffers;
  // Nothing on the device has been changed at this point, so a mesh without buffers can be dropped
  // with no state to put back.
  if (!setup.meshBuffers || !setup.meshBuffers(M, buffers) || !buffers.vertices || !buffers.indices) return 0;

  const uint32_t configuration = static_cast<uint32_t>(R.lightTable);
  if (setup.applyMeshLighting) setup.applyMeshLighting(configuration, stencilPass ? false : R.lighting);
  if (!stencilPass) {
    setFilters(b.renderFlags);
    // Meshes keep their texture in wireframe too.
    std::shared_ptr<host::gfx::Texture> texture;
    if (R.texture && setup.textureOf) texture = setup.textureOf(*R.texture);
    // Without a record texture or a textureOf callback this binds null, replacing the batch
    // texture that draw had set.
    device_.setTexture(0, texture);
  }
  device_.setIndices(buffers.indices, 0);
  device_.setStreamSource(0, buffers.vertices, M.getStride());
  device_.setFvf(M.getVertexFormat());
  if (!stencilPass) device_.setMaterial(R.material);

  // The record places the mesh at its control's depth; the projection keeps
  // only the depths between its planes, so the whole mesh is moved to the
  // depth that stands for that one inside them.
  host::gfx::Matrix placement = toHost(R.world) * setup.screenTransform;
  const float depth = R.world.m[3][2];
  // Row 3 holds the translation, so the mesh is shifted as a whole and keeps its own thickness.
  // With planes 0 and 1000, a depth of 1000 shifts it by about -143; a depth in the kept middle
  // gives a shift of 0.
  placement.m[3][2] += meshDepth(depth, setup.nearZ, setup.farZ) - depth;
  uint32_t drawn = 0;
  if (R.animation) {
    device_.setRenderState(RenderState::IndexedVertexBlendEnable, 1);
    device_.setRenderState(RenderState::VertexBlend, host::gfx::VertexBlendMode::Weights3);
    device_.setRenderState(RenderState::DitherEnable, 1);
    R.animation->getMatrices(R.animationTime, M.getBindPoses());
    const std::vector<cMatrix>& matrices = R.animation->matrices();
    // The device has a fixed number of world matrices; bones beyond it are not set.
    const uint32_t count = uint32_t(std::min<size_t>(matrices.size(), host::gfx::kWorldMatrixCount));
    const bool blend = !stencilPass && R.blend > 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
      // A copy, because the blending below must not change the matrices held by the animation.
      cMatrix P = matrices[i];
      // Mixes in the previous pose by weight: a blend of 0.25 takes 75% of the current matrix and
      // 25% of the earlier one. Bones the previous pose does not have keep their current matrix.
      if (blend && i < R.previousPose.size()) {
        P *= 1.0f - R.blend;
        cMatrix previous = R.previousPose[i];
        previous *= R.blend;
        P += previous;
      }
      // The bone matrix comes first and the placement last, so the depth shift moves every bone by
      // the same amount.
      device_.setTransform(host::gfx::worldMatrix(i), toHost(P) * placement);
    }
    // NOTE: bone indices at or beyond the matrices set for this mesh are not
    // read (their weight is skipped), so no vertex picks up a stale matrix.
    device_.setBlendMatrixCount(count);
    if (device_.drawIndexedPrimitive(0, M.getVertexCount(), 0, M.getTriangleCount()) == host::gfx::Result::Ok)
      drawn = M.getTriangleCount();
    // Puts the full count back and switches skinning off, so that the unanimated meshes and
    // sprites that follow are not drawn with bone weights.
    device_.setBlendMatrixCount(host::gfx::kWorldMatrixCount);
    device_.setRenderState(RenderState::DitherEnable, 0);
    device_.setRenderState(RenderState::VertexBlend, host::gfx::VertexBlendMode::Disable);
    device_.setRenderState(RenderState::IndexedVertexBlendEnable, 0);
  } else {
    device_.setTransform(host::gfx::TransformState::World, placement);
    if (device_.drawIndexedPrimitive(0, M.getVertexCount(), 0, M.getTriangleCount()) == host::gfx::Result::Ok)
      drawn = M.getTriangleCount();
  }
  if (!stencilPass) {
    bindSpriteBuffers(setup, 0);
    if (setup.restoreSpriteStates) setup.restoreSpriteStates();
  }
  // The stencil pass reports 0, so a mesh drawn in both passes is counted once.
  return stencilPass ? 0 : drawn;
}

// Works out the scale and the move that put an effect at its control's position. Full screen uses
// the smaller of the two screen scales, so the effect keeps its proportions when the axes stretch
// differently.
cBatchDraw::EffectPlacement cBatchDraw::effectPlacement(const cParticleRecord& E, bool fullscreen, float scaleX,
                                                        float scaleY, float offsetX, float offsetY) {
  EffectPlacement p;
  const float k = std::min(scaleX, scaleY);
  p.scale = fullscreen ? E.scale * k : E.scale;
  // The kit scales about its origin; the move keeps the emitter where the
  // control placed it.
  if (fullscreen) {
    // The effect's scaling takes the emitter to E.x * p.scale, which is therefore subtracted. With
    // x 100, scale 1, screen scales 2 and 1.5, screen offset 10 and own offset 4, k is 1.5 and the
    // move is 200 + 10 - 150 + 6 = 66; the emitter lands at 150 + 66 = 216, which is 200 + 10 + 6.
    p.x = E.x * scaleX + offsetX - E.x * p.scale + k * E.offsetX;
    p.y = E.y * scaleY + offsetY - E.y * p.scale + k * E.offsetY;
  } else {
    // The same correction without a screen scale: x 100, scale 2 and offset 4 give a move of -96,
    // so the emitter is drawn at 200 - 96 = 104.
    p.x = E.x * (1.0f - p.scale) + E.offsetX;
    p.y = E.y * (1.0f - p.scale) + E.offsetY;
  }
  return p;
}

// Asks the effect for its box under the placement the next draw will use, without moving it or
// clearing E.changed. The arguments must match the Setup of that draw, or the box belongs to
// another placement. Returns false when there is no effect.
bool cBatchDraw::effectReach(const cParticleRecord& E, bool deviceRecreated, bool fullscreen, float scaleX,
                             float scaleY, float offsetX, float offsetY, float box[4]) {
  if (E.effect == nullptr) return false;
  // As drawParticleEffect will place it: anew, or where it was left.
  if (deviceRecreated || E.changed) {
    const EffectPlacement p = effectPlacement(E, fullscreen, scaleX, scaleY, offsetX, offsetY);
    return E.effect->reach(p.scale, p.x, p.y, box);
  }
  return E.effect->reach(E.effect->scale(), E.effect->moveX(), E.effect->moveY(), box);
}

// Places the effect if needed and renders it between a capture and a restore of the device state,
// so the batches after it do not inherit its settings.
void cBatchDraw::drawParticleEffect(cParticleRecord& E, const Setup& setup) {
  if (E.effect == nullptr) return;
  // An unchanged effect keeps the scale and position of an earlier draw. Clearing the flag here
  // makes effectReach answer from those kept values from now on.
  if (setup.deviceRecreated || E.changed) {
    E.changed = false;
    const EffectPlacement p =
        effectPlacement(E, setup.fullscreen, setup.scaleX, setup.scaleY, setup.offsetX, setup.offsetY);
    E.effect->setScale(p.scale);
    E.effect->move(p.x, p.y, E.depth);
  }
  const host::gfx::DeviceState saved = device_.captureState();
  try {
    E.effect->render();
  } catch (...) {
    // The state and the sprite buffers are put back before the exception travels on, just as after
    // a normal render.
    device_.applyState(saved);
    bindSpriteBuffers(setup, 0);
    throw;
  }
  device_.applyState(saved);
  bindSpriteBuffers(setup, 0);
}

void cBatchDraw::drawQuads(const std::shared_ptr<host::gfx::Texture>& texture, host::fx::Blend blend,
                           const host::fx::Quad* quads, size_t count) {
  drawQuads(texture, blend, quads, count, QuadUv());
}

// Writes the quads into a shared dynamic buffer and draws them in one call, all with the same
// texture rectangle. The blend, stencil, texture and buffer settings stay on the device
// afterwards; putting them back is the caller's part.
void cBatchDraw::drawQuads(const std::shared_ptr<host::gfx::Texture>& texture, host::fx::Blend blend,
                           const host::fx::Quad* quads, size_t count, const QuadUv& uv) {
  if (quads == nullptr || count == 0) return;
  // 16-bit indices: at most 16,384 quads a call, the rest in further calls.
  constexpr size_t kMaxQuads = 16384;
  // 16,384 quads use 65,536 vertices, the most that 16-bit indices can address. 40,000 quads go
  // out as 16,384, 16,384 and 7,232.
  if (count > kMaxQuads) {
    for (size_t first = 0; first < count; first += kMaxQuads)
      drawQuads(texture, blend, quads + first, std::min(kMaxQuads, count - first), uv);
    return;
  }
  if (count > quadCapacity_) {
    // Grows by doubling from at least 64, so 100 quads make room for 128 and later calls of
    // similar size reuse the buffers.
    uint32_t capacity = std::max<uint32_t>(64, quadCapacity_);
    while (capacity < count) capacity *= 2;
    capacity = std::min<uint32_t>(capacity, kMaxQuads);
    // The new buffers stay local until both exist and the indices are written. A failure on the
    // way draws nothing, keeps the old pair with its matching capacity, and lets the next call try
    // again.
    std::shared_ptr<host::gfx::VertexBuffer> vb;
    std::shared_ptr<host::gfx::IndexBuffer> ib;
    if (device_.createVertexBuffer(capacity * 4 * cSpriteBatch::kVertexStride,
                                   host::gfx::UsageDynamic | host::gfx::UsageWriteOnly, cSpriteBatch::kVertexFormat,
                                   host::gfx::Pool::Default, vb) != host::gfx::Result::Ok ||
        device_.createIndexBuffer(capacity * 6 * 2, host::gfx::UsageWriteOnly, host::gfx::Pool::Default, ib) !=
            host::gfx::Result::Ok)
      return;
    void* p = nullptr;
    if (ib->lock(0, 0, 0, p) != host::gfx::Result::Ok) return;
    std::vector<uint16_t> indices(size_t(capacity) * 6);
    // The indices depend on the quad's number alone, so they are written once per growth and not
    // per draw. Quad 1 gets 4, 5, 6 and 4, 6, 7: two triangles sharing the diagonal from its first
    // to its third corner.
    for (uint32_t q = 0; q < capacity; ++q) {
      const uint16_t a = uint16_t(q * 4);
      const uint16_t cell[6] = {a, uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3)};
      std::copy(cell, cell + 6, indices.begin() + q * 6);
    }
    std::memcpy(p, indices.data(), indices.size() * 2);
    ib->unlock();
    quadVertices_ = std::move(vb);
    quadIndices_ = std::move(ib);
    quadCapacity_ = capacity;
  }

  void* p = nullptr;
  // Discarding the old contents is possible because each call writes all the vertices it draws.
  if (quadVertices_->lock(0, uint32_t(count) * 4 * cSpriteBatch::kVertexStride, host::gfx::LockDiscard, p) !=
      host::gfx::Result::Ok)
    return;
  uint8_t* out = static_cast<uint8_t*>(p);
  // Texture corners in the order of the quad's x and y arrays: (u0, v0), (u1, v0), (u1, v1), (u0,
  // v1).
  const float kU[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
  const float kV[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
  for (size_t q = 0; q < count; ++q) {
    for (int c = 0; c < 4; ++c) {
      // Each vertex is three position floats with z at 0, the colour at byte 12 and the texture
      // coordinates at bytes 16 and 20. This layout has to agree with cSpriteBatch::kVertexFormat
      // and its stride.
      const float v[3] = {quads[q].x[c], quads[q].y[c], 0.0f};
      std::memcpy(out, v, 12);
      std::memcpy(out + 12, &quads[q].color, 4);
      std::memcpy(out + 16, &kU[c], 4);
      std::memcpy(out + 20, &kV[c], 4);
      out += cSpriteBatch::kVertexStride;
    }
  }
  quadVertices_->unlock();

  // The alpha test is not touched, so it stays as the caller left it.
  device_.setRenderState(RenderState::AlphaBlendEnable, 1);
  device_.setRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device_.setRenderState(RenderState::DestBlend, blend == host::fx::Blend::Add ? Blend::One : Blend::InvSrcAlpha);
  device_.setRenderState(RenderState::StencilEnable, 0);
  device_.setTexture(0, texture);
  device_.setFvf(cSpriteBatch::kVertexFormat);
  device_.setStreamSource(0, quadVertices_, cSpriteBatch::kVertexStride);
  device_.setIndices(quadIndices_, 0);
  // Four vertices and two triangles per quad; the buffers may hold more, but only the part filled
  // by this call is drawn.
  device_.drawIndexedPrimitive(0, uint32_t(count) * 4, 0, uint32_t(count) * 2);
}

} // namespace Engine
