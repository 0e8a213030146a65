// The reference for the game's start-up: a bare SDL2 + OpenGL program, from
// process start to its first presented frame (a 1024 x 768 window, a 2.1
// context, one clear, the swap, glFinish). Each run is a spawned copy of this
// program (switch --first-frame), which writes the monotonic clock once the
// frame is presented; the time is that minus the clock just before the spawn.
// Needs a display (Xvfb). Run: build/bench/bench_barewindowbench
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "SpawnedRun.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

constexpr const char* CHILD_SWITCH = "--first-frame";
std::string selfPath;

// The spawned copy: one presented frame, then its clock on stdout.
int firstFrame() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "window or context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  glViewport(0, 0, 1024, 768);
  glClearColor(0.2f, 0.4f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  glFinish();
  const int64_t presented = monotonicNs();
  std::printf("%lld\n", static_cast<long long>(presented));
  std::fflush(stdout);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// Spawns the copy and answers the nanoseconds to its first frame; -1 on failure.
int64_t spawnFirstFrame() {
  std::string program = selfPath;
  std::string flag = CHILD_SWITCH;
  char* argv[] = {program.data(), flag.data(), nullptr};
  const SpawnedRun spawned = spawnAndRead(argv, environ, STDOUT_FILENO);
  if (spawned.stuck) std::fputs("the bare window's copy got stuck and was killed\n", stderr);
  if (!spawned.ok) return -1;
  const std::string& text = spawned.output;
  const int64_t start = spawned.startNs;
  const long long presented = std::atoll(text.c_str());
  return presented > start ? presented - start : -1;
}

void BM_BareWindowFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const int64_t ns = spawnFirstFrame();
    if (ns < 0) {
      state.SkipWithError("the bare window did not present a frame (no display?)");
      break;
    }
    state.SetIterationTime(double(ns) * 1e-9);
  }
}
BENCHMARK(BM_BareWindowFirstFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], CHILD_SWITCH) == 0) return firstFrame();
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return 1;
  selfPath.assign(path, size_t(length));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
