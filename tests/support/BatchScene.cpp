// A batch and a batch draw over one device; see BatchScene.h.
#include "support/BatchScene.h"

#include <cstring>

#include "engine/platform/Mesh.h"
#include "support/GlWindow.h"

namespace test {

using namespace host::gfx;

namespace {

// Copies size bytes into the buffer from its start, so the buffer must have been made at least
// that large. False means the lock or the unlock failed; a failed lock leaves the contents alone.
template <class BufferPtr>
bool fill(BufferPtr& buffer, const void* bytes, size_t size) {
  void* p = nullptr;
  if (buffer->lock(0, 0, 0, p) != Result::Ok) return false;
  std::memcpy(p, bytes, size);
  return buffer->unlock() == Result::Ok;
}

} // namespace

BatchScene::BatchScene(Device& device, uint32_t w, uint32_t h, uint32_t reserveSprites)
    : device_(device), width_(w), height_(h), draw_(device) {
  // Four vertices and six indices make one quad of two triangles: 1024 reserved sprites give 4096
  // vertices of 24 bytes (98304 bytes) and 6144 two-byte indices (12288 bytes).
  vertexCapacity_ = 4 * reserveSprites;
  indexCapacity_ = 6 * reserveSprites;
  device_.createVertexBuffer(vertexCapacity_ * 24, UsageDynamic | UsageWriteOnly, 0x142, Pool::Default,
                             setup_.spriteVertices);
  device_.createIndexBuffer(indexCapacity_ * 2, UsageDynamic | UsageWriteOnly, Pool::Default, setup_.spriteIndices);
  spriteStates();

  // The three callbacks hold this, so the scene must stay at its address for as long as setup_ is
  // in use. This one takes back the culling, depth and lighting states that applyMeshLighting
  // sets; ZFunc can stay, since it has no effect with ZEnable off.
  setup_.restoreSpriteStates = [this]() {
    device_.setTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Point);
    device_.setTransform(TransformState::World, Matrix::identity());
    device_.setRenderState(RenderState::Lighting, 0);
    device_.setRenderState(RenderState::CullMode, Cull::None);
    device_.setRenderState(RenderState::ZEnable, ZBuffer::False);
    device_.setRenderState(RenderState::ZWriteEnable, 0);
    device_.setFvf(0x142);
  };
  setup_.applyMeshLighting = [this](uint32_t, bool lighting) {
    device_.setRenderState(RenderState::CullMode, Cull::CCW);
    device_.setRenderState(RenderState::ZEnable, ZBuffer::True);
    device_.setRenderState(RenderState::ZWriteEnable, 1);
    // Greater goes with the clear to depth 0 in frame(): the larger depth wins, and a mesh pixel
    // at exactly 0 is not drawn.
    device_.setRenderState(RenderState::ZFunc, Cmp::Greater);
    device_.setRenderState(RenderState::Lighting, lighting ? 1 : 0);
    if (!lighting) return;
    Light light;
    light.type = LightType::Directional;
    light.diffuse = lightColor;
    light.direction = Vector3{0, 0, 1};
    device_.setLight(0, light);
    device_.lightEnable(0, true);
  };
  setup_.meshBuffers = [this](const Engine::cMesh& mesh, Engine::cBatchDraw::MeshBuffers& out) {
    // Buffers are made once for each mesh address and then reused. A mesh given to the scene must
    // therefore stay alive with its bytes unchanged, or stale buffers would be drawn. A failure
    // stores nothing, so the next request tries again.
    auto found = meshBuffers_.find(&mesh);
    if (found == meshBuffers_.end()) {
      Engine::cBatchDraw::MeshBuffers made;
      const auto& v = mesh.getVertexBytes();
      const auto& i = mesh.getIndexBytes();
      if (device_.createVertexBuffer(uint32_t(v.size()), UsageWriteOnly, mesh.getVertexFormat(), Pool::Managed,
                                     made.vertices) != Result::Ok ||
          device_.createIndexBuffer(uint32_t(i.size()), UsageWriteOnly, Pool::Managed, made.indices) != Result::Ok ||
          !fill(made.vertices, v.data(), v.size()) || !fill(made.indices, i.data(), i.size()))
        return false;
      found = meshBuffers_.emplace(&mesh, made).first;
    }
    out = found->second;
    return true;
  };
}

void BatchScene::spriteStates() {
  // The qualification is needed: a plain spriteStates would find this member instead of the free
  // function.
  test::spriteStates(device_, width_, height_);
  Material white;
  white.diffuse = white.ambient = white.specular = white.emissive = ColorValue{1, 1, 1, 1};
  white.power = 7;
  device_.setMaterial(white);
}

// Called by the batch in the middle of collecting, while the current buffers are locked and
// storage points into them. The new capacities must be no smaller than the old ones, as the whole
// old capacity is copied. On failure setup_, the capacities and storage keep their old values.
bool BatchScene::grow(uint32_t vertices, uint32_t indices, Engine::cSpriteBatch::Storage& storage) {
  std::shared_ptr<VertexBuffer> vb;
  std::shared_ptr<IndexBuffer> ib;
  if (device_.createVertexBuffer(vertices * 24, UsageDynamic | UsageWriteOnly, 0x142, Pool::Default, vb) !=
          Result::Ok ||
      device_.createIndexBuffer(indices * 2, UsageDynamic | UsageWriteOnly, Pool::Default, ib) != Result::Ok)
    return false;
  void* pv = nullptr;
  void* pi = nullptr;
  if (vb->lock(0, 0, LockDiscard, pv) != Result::Ok || ib->lock(0, 0, LockDiscard, pi) != Result::Ok) return false;
  std::memcpy(pv, storage.vertices, size_t(storage.vertexCapacity) * 24);
  std::memcpy(pi, storage.indices, size_t(storage.indexCapacity) * 2);
  // Unlocked only after the copies, because storage pointed into this memory until then. The new
  // pair stays locked for the batch to go on writing.
  setup_.spriteVertices->unlock();
  setup_.spriteIndices->unlock();
  setup_.spriteVertices = vb;
  setup_.spriteIndices = ib;
  vertexCapacity_ = vertices;
  indexCapacity_ = indices;
  storage = Engine::cSpriteBatch::Storage{static_cast<uint8_t*>(pv), vertices, static_cast<uint16_t*>(pi), indices};
  return true;
}

uint32_t BatchScene::frame(const std::function<void(Engine::cSpriteBatch&)>& collect, uint32_t back) {
  void* pv = nullptr;
  void* pi = nullptr;
  setup_.spriteVertices->lock(0, 0, LockDiscard, pv);
  setup_.spriteIndices->lock(0, 0, LockDiscard, pi);
  // Taken from setup_ anew each frame, so a change made through setup() reaches the sprites from
  // the next frame() on.
  Engine::cSpriteBatch::PixelMapping mapping;
  mapping.fullscreen = setup_.fullscreen;
  mapping.scaleX = setup_.scaleX;
  mapping.scaleY = setup_.scaleY;
  mapping.offsetX = setup_.offsetX;
  mapping.offsetY = setup_.offsetY;
  batch_.begin(Engine::cSpriteBatch::Storage{static_cast<uint8_t*>(pv), vertexCapacity_, static_cast<uint16_t*>(pi),
                                             indexCapacity_},
               mapping, [this](uint32_t v, uint32_t i, Engine::cSpriteBatch::Storage& s) { return grow(v, i, s); });
  collect(batch_);
  // After a grow(), setup_ holds the replacement buffers, so these calls unlock the pair that is
  // really locked. Both must be unlocked before draw_ uses them.
  setup_.spriteVertices->unlock();
  setup_.spriteIndices->unlock();
  batch_.end();
  device_.clear(ClearTarget | ClearZBuffer | ClearStencil, back, 0.0f, 0);
  device_.beginScene();
  const uint32_t triangles = draw_.draw(batch_.batches(), setup_);
  device_.endScene();
  batch_.resetFrameCounts();
  // A test that sets this through setup() gets it for a single frame.
  setup_.deviceRecreated = false;
  return triangles;
}

std::shared_ptr<Texture> BatchScene::texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) {
  return makeTexture(device_, w, h, pixels);
}

} // namespace test
