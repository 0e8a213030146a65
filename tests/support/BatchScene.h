#pragma once
// A sprite batch and a batch draw over one device (recording or OpenGL), with
// what the graphics object lends them standing in: the 2D states and an
// orthographic projection over the back buffer, sprite buffers that grow, mesh
// buffers made from a mesh's bytes, and one white directional light along +z
// per light configuration.

#include <functional>
#include <map>
#include <memory>

#include "engine/platform/BatchDraw.h"
#include "engine/platform/SpriteBatch.h"
#include "host/GfxDevice.h"

namespace test {

class BatchScene {
public:
  // device must be created; w x h is its back buffer.
  BatchScene(host::gfx::Device& device, uint32_t w, uint32_t h, uint32_t reserveSprites = 1024);

  // The sprite states of the graphics object's set-up (test::spriteStates) and
  // a white material.
  void spriteStates();
  // One frame: collect (the draw calls go to batch()), then clear to back and
  // draw. Answers the triangles drawn.
  uint32_t frame(const std::function<void(Engine::cSpriteBatch&)>& collect, uint32_t back = 0xFF000000u);

  Engine::cSpriteBatch& batch() { return batch_; }
  Engine::cBatchDraw& draw() { return draw_; }
  Engine::cBatchDraw::Setup& setup() { return setup_; }
  host::gfx::Device& device() { return device_; }
  // Diffuse colour of the light of every configuration.
  host::gfx::ColorValue lightColor{1, 1, 1, 1};
  size_t batchCount() const { return batch_.batches().size(); }

  // A texture of w x h from 0xAARRGGBB pixels, top row first.
  std::shared_ptr<host::gfx::Texture> texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels);

private:
  bool grow(uint32_t vertices, uint32_t indices, Engine::cSpriteBatch::Storage& storage);

  host::gfx::Device& device_;
  uint32_t width_, height_;
  Engine::cSpriteBatch batch_;
  Engine::cBatchDraw draw_;
  Engine::cBatchDraw::Setup setup_;
  uint32_t vertexCapacity_ = 0, indexCapacity_ = 0;
  std::map<const void*, Engine::cBatchDraw::MeshBuffers> meshBuffers_;
};

} // namespace test
