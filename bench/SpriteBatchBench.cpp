// A frame of 2,000 animated 32 x 32 sprites over 20 textures drawn through the
// sprite batch and the batch draw: on the recording device (CPU cost of
// tessellation, batching and the device's checks and logging) and, when a
// display is available, on OpenGL (frames per second through Mesa or the
// driver). Counters: batches (draw calls) per frame. Two orders: sprites in
// runs of one texture (as a screen of atlas frames draws) and the worst case,
// every sprite on another texture than the one before. On OpenGL also all of
// them on one texture, against plain OpenGL calls drawing the same sprites in
// one call (the ratio is printed last).
#include "engine/platform/BatchDraw.h"
#include "engine/platform/SpriteBatch.h"
#include "engine/ui/Sprite.h"
#include "host/FakeWindow.h"
#include "host/GlDevice.h"
#include "host/RecordingDevice.h"
#include "host/SdlWindow.h"
#include "host/Sys.h"
#include "bench/RatioReporter.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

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

// Sprites in runs of one texture, every sprite on another texture than the one
// before, or all of them on one texture (one draw call).
enum class Order { Runs, Interleaved, OneTexture };

// Sprite n at time t: it circles about its own place, turning, with a pulsing alpha.
void animate(int n, float t, Engine::cSprite& sprite) {
  const float cx = float(n % 50) * 16.0f + 8.0f, cy = float(n / 50) * 15.0f + 8.0f;
  const float a = t * 2.0f + float(n) * 0.1f;
  const float px = cx + 6.0f * std::cos(a), py = cy + 6.0f * std::sin(a);
  const float c = std::cos(a) * 16.0f, s = std::sin(a) * 16.0f;
  const uint32_t alpha = uint32_t(128 + 127 * std::sin(a * 0.5f));
  const uint32_t color = alpha << 24 | 0xFFFFFFu;
  sprite.corner[0] = {px - c + s, py - s - c, color};
  sprite.corner[1] = {px + c + s, py + s - c, color};
  sprite.corner[2] = {px - c - s, py - s + c, color};
  sprite.corner[3] = {px + c - s, py + s + c, color};
}

// The texels of texture t.
std::vector<uint32_t> texels(int t) { return std::vector<uint32_t>(32 * 32, 0x80000000u | uint32_t(t * 12) << 16 | 0xFF00u); }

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
      const std::vector<uint32_t> pixels = texels(t);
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
  size_t frame(float t, Order order) {
    void *pv = nullptr, *pi = nullptr;
    setup.spriteVertices->lock(0, 0, LockDiscard, pv);
    setup.spriteIndices->lock(0, 0, LockDiscard, pi);
    batch.begin(Engine::cSpriteBatch::Storage{static_cast<uint8_t*>(pv), vertexCapacity, static_cast<uint16_t*>(pi),
                                              indexCapacity},
                {}, [this](uint32_t v, uint32_t i, Engine::cSpriteBatch::Storage& s) { return grow(v, i, s); });
    Engine::cSprite sprite;
    for (int n = 0; n < kSprites; ++n) {
      animate(n, t, sprite);
      const int texture = order == Order::Interleaved ? n % kTextures
                          : order == Order::Runs      ? n / (kSprites / kTextures)
                                                      : 0;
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
    batches = scene.frame(t, state.range(0) != 0 ? Order::Interleaved : Order::Runs);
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

// A window with its OpenGL device; false (and the benchmark skipped) without a display.
bool openWindow(benchmark::State& state, host::SdlWindow& window, GlDevice& device) {
  if (!window.create(L"SpriteBatchBench", false)) {
    state.SkipWithError("no display");
    return false;
  }
  window.setClientRect({0, 0, int(kWidth), int(kHeight)});
  window.pump();
  if (device.create(window, params()) != Result::Ok) {
    state.SkipWithError("no OpenGL device");
    return false;
  }
  return true;
}

void runOpenGl(benchmark::State& state, Order order) {
  host::SdlWindow window;
  GlDevice device;
  if (!openWindow(state, window, device)) return;
  Scene scene(device);
  float t = 0.0f;
  size_t batches = 0;
  for (auto _ : state) {
    batches = scene.frame(t, order);
    device.present();
    // The frame is done when its pixels are: read one back.
    std::vector<uint8_t> pixel;
    device.readBack(0, 0, 1, 1, pixel);
    t += 1.0f / 60.0f;
  }
  state.counters["drawCalls"] = double(batches);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void OpenGl(benchmark::State& state) { runOpenGl(state, state.range(0) != 0 ? Order::Interleaved : Order::Runs); }
BENCHMARK(OpenGl)->Arg(0)->Arg(1)->ArgName("interleaved")->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole scene on one texture: one draw call.
void OpenGlOneCall(benchmark::State& state) { runOpenGl(state, Order::OneTexture); }
BENCHMARK(OpenGlOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline of OpenGlOneCall: the same sprites, computed the same way, drawn
// by plain OpenGL 1.1 calls from client arrays in one glDrawElements, in the
// same kind of window and context (made by the device, then left alone), the
// same swap and the same read-back.
void RawOneCall(benchmark::State& state) {
  host::SdlWindow window;
  GlDevice device;
  if (!openWindow(state, window, device)) return;
  struct Vertex {
    float x, y, z;
    uint32_t rgba;
    float u, v;
  };
  std::vector<Vertex> vertices(size_t(kSprites) * 4);
  std::vector<uint16_t> indices;
  indices.reserve(size_t(kSprites) * 6);
  for (uint16_t n = 0; n < kSprites; ++n) {
    const uint16_t base = uint16_t(n * 4);
    for (uint16_t corner : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(base + corner));
  }
  GLuint texture = 0;
  // The device samples the nearest texel unless told otherwise.
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels(0).data());
  glUseProgram(0);
  glViewport(0, 0, GLsizei(kWidth), GLsizei(kHeight));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, double(kWidth), double(kHeight), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].rgba);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);
  static const float kU[4] = {0, 1, 0, 1}, kV[4] = {0, 0, 1, 1};
  float t = 0.0f;
  Engine::cSprite sprite;
  for (auto _ : state) {
    for (int n = 0; n < kSprites; ++n) {
      animate(n, t, sprite);
      for (int k = 0; k < 4; ++k) {
        const Engine::cSpriteCorner& c = sprite.corner[k];
        // The colour's bytes in memory order R, G, B, A: white with its alpha.
        vertices[size_t(n * 4 + k)] = {c.x, c.y, 0.0f, (c.color & 0xFF000000u) | 0x00FFFFFFu, kU[k], kV[k]};
      }
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    device.present();
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel);
    t += 1.0f / 60.0f;
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDeleteTextures(1, &texture);
  state.counters["drawCalls"] = 1;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RawOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // As the game does at start (runGame).
  host::keepFreedMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.realTimeRatio("2,000 sprites in one call: engine / raw OpenGL:", "OpenGlOneCall", "RawOneCall");
  benchmark::Shutdown();
  return 0;
}
