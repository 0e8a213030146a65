// The graphics object's sprite batch and batch draw: the frame's sprite
// buffers locked into the batch (and grown when a frame needs more), the draw
// calls of controls, and the replay of the batches inside the frame's scene.
#include "engine/platform/D3DGraphics.h"

#include <cstring>
#include <limits>

#include "engine/platform/HostDeviceBuffer.h"
#include "engine/platform/Mesh.h"
#include "engine/platform/NullAtlas.h"
#include "engine/platform/ResourceManager.h"

namespace Engine {

void cD3DGraphics::lockSpriteBuffers() {
  cSpriteBatch::Storage storage;
  void* vertices = nullptr;
  void* indices = nullptr;
  // NOTE: without buffers (a reserve of 0) the storage is empty and the first
  // sprite makes them through growSpriteBuffers.
  if (spriteVertices_ && spriteIndices_ &&
      spriteVertices_->lock(0, 0, host::gfx::LockDiscard, vertices) == host::gfx::Result::Ok) {
    if (spriteIndices_->lock(0, 0, host::gfx::LockDiscard, indices) == host::gfx::Result::Ok) {
      storage = cSpriteBatch::Storage{static_cast<uint8_t*>(vertices), vertexCapacity_,
                                      static_cast<uint16_t*>(indices), indexCapacity_};
    } else {
      spriteVertices_->unlock();
    }
  }
  cSpriteBatch::PixelMapping mapping;
  mapping.fullscreen = fullscreen_;
  mapping.scaleX = scaleX_;
  mapping.scaleY = scaleY_;
  mapping.offsetX = offsetX_;
  mapping.offsetY = offsetY_;
  batch_.begin(storage, mapping,
               [this](uint32_t v, uint32_t i, cSpriteBatch::Storage& s) { return growSpriteBuffers(v, i, s); });
}

bool cD3DGraphics::growSpriteBuffers(uint32_t vertices, uint32_t indices, cSpriteBatch::Storage& storage) {
  std::shared_ptr<host::gfx::VertexBuffer> vb;
  std::shared_ptr<host::gfx::IndexBuffer> ib;
  const uint32_t usage = host::gfx::UsageDynamic | host::gfx::UsageWriteOnly;
  try {
    if (device_->createVertexBuffer(vertices * cSpriteBatch::kVertexStride, usage, cSpriteBatch::kVertexFormat,
                                    host::gfx::Pool::Default, vb) != host::gfx::Result::Ok ||
        device_->createIndexBuffer(indices * 2, usage, host::gfx::Pool::Default, ib) != host::gfx::Result::Ok)
      return false;
  } catch (const std::bad_alloc&) {
    return false;   // the frame goes on with what fits
  }
  void* pv = nullptr;
  void* pi = nullptr;
  if (vb->lock(0, 0, host::gfx::LockDiscard, pv) != host::gfx::Result::Ok) return false;
  if (ib->lock(0, 0, host::gfx::LockDiscard, pi) != host::gfx::Result::Ok) {
    vb->unlock();
    return false;
  }
  // What the frame wrote so far moves along.
  if (storage.vertices != nullptr) std::memcpy(pv, storage.vertices, size_t(storage.vertexCapacity) * cSpriteBatch::kVertexStride);
  if (storage.indices != nullptr) std::memcpy(pi, storage.indices, size_t(storage.indexCapacity) * 2);
  if (spriteVertices_ && spriteVertices_->isLocked()) spriteVertices_->unlock();
  if (spriteIndices_ && spriteIndices_->isLocked()) spriteIndices_->unlock();
  spriteVertices_ = std::move(vb);
  spriteIndices_ = std::move(ib);
  vertexCapacity_ = vertices;
  indexCapacity_ = indices;
  storage = cSpriteBatch::Storage{static_cast<uint8_t*>(pv), vertices, static_cast<uint16_t*>(pi), indices};
  return true;
}

void cD3DGraphics::clearBatches() {}

void cD3DGraphics::unlockSpriteBuffers() {
  if (spriteVertices_ && spriteVertices_->isLocked()) spriteVertices_->unlock();
  if (spriteIndices_ && spriteIndices_->isLocked()) spriteIndices_->unlock();
}

void cD3DGraphics::closeBatch() { batch_.end(); }

cBatchDraw::Setup cD3DGraphics::batchSetup() {
  cBatchDraw::Setup setup;
  setup.spriteVertices = spriteVertices_;
  setup.spriteIndices = spriteIndices_;
  setup.wireframe = wireframe_;
  setup.fullscreen = fullscreen_;
  setup.scaleX = scaleX_;
  setup.scaleY = scaleY_;
  setup.offsetX = offsetX_;
  setup.offsetY = offsetY_;
  setup.screenTransform = toHost(screenTransform_);
  setup.nearZ = kNearZ;
  setup.farZ = kFarZ;
  setup.viewProjection = toHost(viewProjection_);
  setup.deviceRecreated = deviceRecreated_;
  setup.applyMeshLighting = [this](uint32_t configuration, bool lighting) {
    applyMeshLighting(configuration, lighting);
  };
  setup.restoreSpriteStates = [this]() { restoreSpriteStates(); };
  setup.meshBuffers = [](const cMesh& mesh, cBatchDraw::MeshBuffers& out) {
    const auto* vb = dynamic_cast<const cHostDeviceBuffer*>(mesh.getVertexBuffer());
    const auto* ib = dynamic_cast<const cHostDeviceBuffer*>(mesh.getIndexBuffer());
    if (vb == nullptr || ib == nullptr) return false;
    out.vertices = vb->vertexBuffer();
    out.indices = ib->indexBuffer();
    return out.vertices && out.indices;
  };
  setup.textureOf = [this](const cResource& texture) { return textureView(&texture).texture; };
  return setup;
}

void cD3DGraphics::drawBatches() {
  if (!batchDraw_) batchDraw_ = std::make_unique<cBatchDraw>(*device_);
  trianglesThisFrame_ += batchDraw_->draw(batch_.batches(), batchSetup());
}

void cD3DGraphics::resetFrameCounts() { batch_.resetFrameCounts(); }

void cD3DGraphics::drawParticles(cParticleRecord* effect) {
  if (effect == nullptr) return;
  // Where the effect's particles are now lets sprites after it pass it.
  float reach[4];
  if (!cBatchDraw::effectReach(*effect, deviceRecreated_, fullscreen_, scaleX_, scaleY_, offsetX_, offsetY_, reach)) {
    // Nothing to draw: it stands in no sprite's way.
    const float inf = std::numeric_limits<float>::infinity();
    reach[0] = reach[1] = inf;
    reach[2] = reach[3] = -inf;
  }
  const cSpriteBatch::Box box{reach[0], reach[1], reach[2], reach[3]};
  batch_.addParticles(effect, &box);
}

void cD3DGraphics::drawMesh(cMeshRecord* mesh, uint32_t flags) { batch_.addMesh(mesh, flags); }

void cD3DGraphics::drawSprite(const cSprite& sprite, boost::shared_ptr<cResource> texture, uint32_t flags) {
  if (!inFrame_) return;
  // A sprite without area draws nothing filled, yet would cost a draw call
  // when its texture differs from its neighbours' (an empty colour quad
  // between two pictures); in wireframe its outline still shows.
  if (!wireframe_ && cSpriteBatch::coversNoArea(sprite)) return;
  batch_.addSprite(sprite, textureView(texture.get()), flags);
}

void cD3DGraphics::drawSpriteByName(const cSprite& sprite, const std::string& texture, uint32_t flags) {
  drawSprite(sprite, texture.empty() ? boost::shared_ptr<cResource>() : textureByName(texture), flags);
}

cSpriteBatch::TextureView cD3DGraphics::textureView(const cResource* texture) {
  cSpriteBatch::TextureView view;
  // Texture frames are views of an atlas (the system font is one as well);
  // the atlas holds the device texture, which a device reset may replace, so
  // it is read again at every draw.
  const auto* frame = dynamic_cast<const cNullAtlas*>(texture);
  if (frame == nullptr || !frame->getAtlas() || !frame->getAtlas()->getTexture()) return view;
  const cAtlas& atlas = *frame->getAtlas();
  view.texture = atlas.getTexture();
  // Sprites come with fractions of the image (a described frame's rectangle
  // too, see cTextureFrameSource), which covers only part of a texture padded
  // to a power of two.
  view.uScale = atlas.getUScale();
  view.vScale = atlas.getVScale();
  return view;
}

boost::shared_ptr<cResource> cD3DGraphics::textureByName(const std::string& path) {
  cResourceManager* resources = getResourceManager();
  if (resources == nullptr) return boost::shared_ptr<cResource>();
  return resources->getTexture(path);
}

host::fx::TextureHandle cD3DGraphics::loadParticleTexture(const std::string& path) {
  cResourceManager* resources = getResourceManager();
  if (resources == nullptr || path.empty()) return 0;
  // The manager's exceptions (a missing or damaged file) pass out: the kit
  // refuses the effect with them.
  boost::shared_ptr<cNullAtlas> view = resources->getTexture(path);
  if (!view || !view->getAtlas() || !view->getAtlas()->getTexture()) return 0;
  if (path.find(':') != std::string::npos && !view->isFrameFound()) return 0;
  // Handles are never reused while the object lives, so a stale handle finds nothing.
  const host::fx::TextureHandle handle = nextParticleTexture_++;
  particleTextures_.emplace(handle, std::move(view));
  return handle;
}

void cD3DGraphics::releaseParticleTexture(host::fx::TextureHandle texture) { particleTextures_.erase(texture); }

std::shared_ptr<host::gfx::Texture> cD3DGraphics::particleTexture(host::fx::TextureHandle texture) {
  const auto it = particleTextures_.find(texture);
  if (it == particleTextures_.end()) return nullptr;
  return textureView(it->second.get()).texture;
}

cBatchDraw::QuadUv cD3DGraphics::particleUv(host::fx::TextureHandle texture) const {
  cBatchDraw::QuadUv uv;
  const auto it = particleTextures_.find(texture);
  if (it == particleTextures_.end() || !it->second->getAtlas()) return uv;
  const cNullAtlas& view = *it->second;
  const cAtlas& atlas = *view.getAtlas();
  if (atlas.isXmlAtlas()) {
    // A described frame: its rectangle (right and bottom one past its last pixel).
    const float tw = float(atlas.getTextureWidth()), th = float(atlas.getTextureHeight());
    if (!view.isFrameFound() || tw <= 0.0f || th <= 0.0f) return uv;
    const cAtlasFrame& f = view.getFrame();
    uv = cBatchDraw::QuadUv{f.left / tw, f.top / th, f.right / tw, f.bottom / th};
  } else {
    uv.u1 = atlas.getUScale();
    uv.v1 = atlas.getVScale();
  }
  return uv;
}

void cD3DGraphics::drawParticleQuads(host::fx::TextureHandle texture, host::fx::Blend blend,
                                     const host::fx::Quad* quads, size_t count) {
  if (!batchDraw_) batchDraw_ = std::make_unique<cBatchDraw>(*device_);
  batchDraw_->drawQuads(particleTexture(texture), blend, quads, count, particleUv(texture));
}

} // namespace Engine
