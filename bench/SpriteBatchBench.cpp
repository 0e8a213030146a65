// A frame of 2,000 animated 32 x 32 sprites over 20 textures drawn through the
// sprite batch and the batch draw: on the recording device (CPU cost of
// tessellation, batching and the device's checks and logging) and, when a
// display is available, on OpenGL (frames per second through Mesa or the
// driver). Counters: batches (draw calls) per frame. Two orders: sprites in
// runs of one texture (as a screen of atlas frames draws) and the worst case,
// every sprite on another texture than the one before.
#include "engine/platform/BatchDraw.h"
#include "engine/platform/SpriteBatch.h"
#include "engine/ui/Sprite.h"
#include "host/FakeWindow.h"
#include "host/GlDevice.h"
#include "host/RecordingDevice.h"
#include "host/SdlWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace host::gfx;

constexpr int kSprites = 2000;
constexpr int kTextures = 20;
constexpr uint32_t kWidth = 800, kHeight = 600;

Matrix ortho(float w, float h) {
  Matrix m = Matrix::identity();
  m.m[0][0] = 2.0f / w;
  m.m[1][1] = -2.0f / h;
  m.m[2][2] = 1.0f / 16000.0f;
  m.m[3][0] = -1.0f;
  m.m[3][1] = 1.0f;
  m.m[3][2] = 0.5f;
  return m;
}

struct Scene {
  explicit Scene(Device& d) : device(d), draw(d) {
    d.setRenderState(RenderState::AlphaBlendEnable, 1);
    d.setRenderState(RenderState::AlphaTestEnable, 1);
    d.setRenderState(RenderState::AlphaFunc, Cmp::Greater);
    d.setRenderState(RenderState::Lighting, 0);
    d.setRenderState(RenderState::CullMode, Cull::None);
    d.setRenderState(RenderState::ZEnable, ZBuffer::False);
    d.setTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
    d.setTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
    d.setTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Texture);
    d.setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
    d.setTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Texture);
    d.setTransform(TransformState::Projection, ortho(float(kWidth), float(kHeight)));
    // The default reserve of 1,024 sprites: the frame grows the buffers once.
    d.createVertexBuffer(4096 * 24, UsageDynamic | UsageWriteOnly, 0x142, Pool::Default, setup.spriteVertices);
    d.createIndexBuffer(6144 * 2, UsageDynamic | UsageWriteOnly, Pool::Default, setup.spriteIndices);
    vertexCapacity = 4096;
    indexCapacity = 6144;
    for (int t = 0; t < kTextures; ++t) {
      std::shared_ptr<Texture> texture;
      d.createTexture(32, 32, Pool::Managed, texture);
      LockedRect rect;
      texture->lock(rect);
      std::vector<uint32_t> pixels(32 * 32, 0x80000000u | uint32_t(t * 12) << 16 | 0xFF00u);
      std::memcpy(rect.bits, pixels.data(), pixels.size() * 4);
      texture->unlock();
      textures.push_back(Engine::cSpriteBatch::TextureView{texture});
    }
  }

  bool grow(uint32_t v, uint32_t i, Engine::cSpriteBatch::Storage& s) {
    std::shared_ptr<VertexBuffer> vb;
    std::shared_ptr<IndexBuffer> ib;
    device.createVertexBuffer(v * 24, UsageDynamic | UsageWriteOnly, 0x142, Pool::Default, vb);
    device.createIndexBuffer(i * 2, UsageDynamic | UsageWriteOnly, Pool::Default, ib);
    void *pv = nullptr, *pi = nullptr;
    vb->lock(0, 0, LockDiscard, pv);
    ib->lock(0, 0, LockDiscard, pi);
    std::memcpy(pv, s.vertices, size_t(s.vertexCapacity) * 24);
    std::memcpy(pi, s.indices, size_t(s.indexCapacity) * 2);
    setup.spriteVertices->unlock();
    setup.spriteIndices->unlock();
    setup.spriteVertices = vb;
    setup.spriteIndices = ib;
    vertexCapacity = v;
    indexCapacity = i;
    s = Engine::cSpriteBatch::Storage{static_cast<uint8_t*>(pv), v, static_cast<uint16_t*>(pi), i};
    return true;
  }

  // One frame of the animated scene at time t; answers the batches drawn.
  size_t frame(float t, bool interleaved) {
    void *pv = nullptr, *pi = nullptr;
    setup.spriteVertices->lock(0, 0, LockDiscard, pv);
    setup.spriteIndices->lock(0, 0, LockDiscard, pi);
    batch.begin(Engine::cSpriteBatch::Storage{static_cast<uint8_t*>(pv), vertexCapacity, static_cast<uint16_t*>(pi),
                                              indexCapacity},
                {}, [this](uint32_t v, uint32_t i, Engine::cSpriteBatch::Storage& s) { return grow(v, i, s); });
    for (int n = 0; n < kSprites; ++n) {
      // Each sprite circles about its own place, turning, with a pulsing alpha.
      const float cx = float(n % 50) * 16.0f + 8.0f, cy = float(n / 50) * 15.0f + 8.0f;
      const float a = t * 2.0f + float(n) * 0.1f;
      const float px = cx + 6.0f * std::cos(a), py = cy + 6.0f * std::sin(a);
      const float c = std::cos(a) * 16.0f, s = std::sin(a) * 16.0f;
      const uint32_t alpha = uint32_t(128 + 127 * std::sin(a * 0.5f));
      Engine::cSprite sprite;
      const uint32_t color = alpha << 24 | 0xFFFFFFu;
      sprite.corner[0] = {px - c + s, py - s - c, color};
      sprite.corner[1] = {px + c + s, py + s - c, color};
      sprite.corner[2] = {px - c - s, py - s + c, color};
      sprite.corner[3] = {px + c - s, py + s + c, color};
      const int texture = interleaved ? n % kTextures : n / (kSprites / kTextures);
      batch.addSprite(sprite, textures[size_t(texture)], 0);
    }
    setup.spriteVertices->unlock();
    setup.spriteIndices->unlock();
    batch.end();
    device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0xFF000000u, 0.0f, 0);
    device.beginScene();
    draw.draw(batch.batches(), setup);
    device.endScene();
    batch.resetFrameCounts();
    return batch.batches().size();
  }

  Device& device;
  Engine::cSpriteBatch batch;
  Engine::cBatchDraw draw;
  Engine::cBatchDraw::Setup setup;
  std::vector<Engine::cSpriteBatch::TextureView> textures;
  uint32_t vertexCapacity = 0, indexCapacity = 0;
};

PresentParams params() {
  PresentParams p;
  p.backBufferWidth = kWidth;
  p.backBufferHeight = kHeight;
  return p;
}

void Recording(benchmark::State& state) {
  host::FakeWindow window;
  RecordingDevice device;
  device.create(window, params());
  Scene scene(device);
  float t = 0.0f;
  size_t batches = 0;
  for (auto _ : state) {
    batches = scene.frame(t, state.range(0) != 0);
    device.clearCalls();
    t += 1.0f / 60.0f;
  }
  state.counters["drawCalls"] = double(batches);
  state.counters["sprites"] = kSprites;
}
BENCHMARK(Recording)->Arg(0)->Arg(1)->ArgName("interleaved")->Unit(benchmark::kMicrosecond);

// Tessellation and batching alone, with no device behind them.
void TessellateOnly(benchmark::State& state) {
  host::FakeWindow window;
  RecordingDevice device;
  device.create(window, params());
  Scene scene(device);
  std::vector<uint8_t> vertices(size_t(kSprites) * 4 * 24);
  std::vector<uint16_t> indices(size_t(kSprites) * 6);
  Engine::cSprite sprite;
  for (auto _ : state) {
    scene.batch.begin(Engine::cSpriteBatch::Storage{vertices.data(), kSprites * 4, indices.data(), kSprites * 6}, {},
                      nullptr);
    for (int n = 0; n < kSprites; ++n) {
      sprite.corner[0] = {float(n % 50) * 16.0f, float(n / 50) * 15.0f, 0xFFFFFFFFu};
      sprite.corner[1] = {sprite.corner[0].x + 32, sprite.corner[0].y, 0xFFFFFFFFu};
      sprite.corner[2] = {sprite.corner[0].x, sprite.corner[0].y + 32, 0x80FFFFFFu};
      sprite.corner[3] = {sprite.corner[0].x + 32, sprite.corner[0].y + 32, 0x80FFFFFFu};
      scene.batch.addSprite(sprite, scene.textures[size_t(n / 100)], 0);
    }
    scene.batch.end();
    scene.batch.resetFrameCounts();
    benchmark::DoNotOptimize(vertices.data());
  }
}
BENCHMARK(TessellateOnly)->Unit(benchmark::kMicrosecond);

void OpenGl(benchmark::State& state) {
  host::SdlWindow window;
  GlDevice device;
  if (!window.create(L"SpriteBatchBench", false)) {
    state.SkipWithError("no display");
    return;
  }
  window.setClientRect({0, 0, int(kWidth), int(kHeight)});
  window.pump();
  if (device.create(window, params()) != Result::Ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  Scene scene(device);
  float t = 0.0f;
  size_t batches = 0;
  for (auto _ : state) {
    batches = scene.frame(t, state.range(0) != 0);
    device.present();
    // The frame is done when its pixels are: read one back.
    std::vector<uint8_t> pixel;
    device.readBack(0, 0, 1, 1, pixel);
    t += 1.0f / 60.0f;
  }
  state.counters["drawCalls"] = double(batches);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(OpenGl)->Arg(0)->Arg(1)->ArgName("interleaved")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
