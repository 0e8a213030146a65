// The fill-rate floor of a level's frame: 2,000 blended 64 x 64 textured quads
// in one draw call over a 1024 x 768 window (a bare SDL2 + OpenGL 2.1 program,
// no engine), cleared, drawn, swapped and finished once per iteration. The
// frame time of bench_levelframebench compares with it. Needs a display
// (Xvfb); run it outside tools/test.sh's environment so that llvmpipe keeps
// its threads. Run: build/bench/bench_fillratebench
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 2000;
constexpr int kSize = 64;

struct Vertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

// The quads at fixed pseudo-random places inside the window, two triangles each.
std::vector<Vertex> quads() {
  std::mt19937 random(48);
  std::uniform_real_distribution<float> x(0.0f, float(kWidth - kSize));
  std::uniform_real_distribution<float> y(0.0f, float(kHeight - kSize));
  std::vector<Vertex> vertices;
  vertices.reserve(kQuads * 6);
  for (int i = 0; i < kQuads; ++i) {
    const float left = x(random), top = y(random), right = left + kSize, bottom = top + kSize;
    const uint8_t shade = uint8_t(128 + i % 128);
    const Vertex corners[4] = {{left, top, 0, 0, shade, 255, 255, 200}, {right, top, 1, 0, shade, 255, 255, 200},
                               {right, bottom, 1, 1, shade, 255, 255, 200}, {left, bottom, 0, 1, shade, 255, 255, 200}};
    for (int corner : {0, 1, 2, 0, 2, 3}) vertices.push_back(corners[corner]);
  }
  return vertices;
}

// A soft disc: alpha falls off towards the edge, so every pixel blends.
std::vector<uint32_t> discTexels() {
  std::vector<uint32_t> texels(kSize * kSize);
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      const float dx = (float(col) + 0.5f) / kSize - 0.5f, dy = (float(row) + 0.5f) / kSize - 0.5f;
      const float fade = 1.0f - 2.0f * (dx * dx + dy * dy);
      const uint32_t alpha = uint32_t(255.0f * (fade < 0.1f ? 0.1f : fade));
      texels[size_t(row * kSize + col)] = (alpha << 24) | 0x00C08040u;
    }
  }
  return texels;
}

void BM_BlendedQuadsOneCall(benchmark::State& state) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("SDL_Init failed (no display?)");
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("fill rate", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    state.SkipWithError("no window or GL context");
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  SDL_GL_SetSwapInterval(0);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::vector<uint32_t> texels = discTexels();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const std::vector<Vertex> vertices = quads();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].r);
  glClearColor(0.2f, 0.4f, 0.3f, 1.0f);

  for (auto _ : state) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    SDL_GL_SwapWindow(window);
    glFinish();
  }
  state.counters["pixels_M"] = double(kQuads) * kSize * kSize * 1e-6;
  if (glGetError() != GL_NO_ERROR) state.SkipWithError("OpenGL reported an error");

  glDeleteTextures(1, &texture);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_BlendedQuadsOneCall)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
