// Sampling a keyframe animation of a typical skinned character (30 bones in a
// chain-and-branch skeleton, 20 keys each) as the batch draw does every frame:
// a new time each call, and a repeated call at the same time with the same
// bind poses (the stencil pass), which must cost next to nothing.
#include "engine/platform/Animation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void put(std::string& out, const void* bytes, size_t n) { out.append(static_cast<const char*>(bytes), n); }
void putU32(std::string& out, uint32_t v) { put(out, &v, 4); }  // little-endian host
void putF32(std::string& out, float v) { put(out, &v, 4); }

std::unique_ptr<Engine::cAnimation> character(int bones, int keys) {
  std::string file = "vroq";
  putU32(file, uint32_t(bones));
  putF32(file, 1.0f);
  for (int b = 0; b < bones; ++b) {
    putU32(file, uint32_t(keys));
    putU32(file, uint32_t(b == 0 ? -1 : (b - 1) / 2));  // a binary tree of bones
    for (int k = 0; k < keys; ++k) {
      const float angle = 0.1f * float(b + k);
      const float m[16] = {std::cos(angle), std::sin(angle), 0, 0, -std::sin(angle), std::cos(angle), 0, 0,
                           0, 0, 1, 0, float(b), float(k), 0, 1};
      put(file, m, sizeof m);
      putF32(file, float(k) / float(keys));
    }
    file += "vroq";
  }
  return std::make_unique<Engine::cAnimation>(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

void SampleNewTime(benchmark::State& state) {
  auto animation = character(30, 20);
  const std::vector<Engine::cMatrix> bind(30);
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.0137f;
    animation->getMatrices(t, &bind);
    benchmark::DoNotOptimize(animation->matrices().data());
  }
}
BENCHMARK(SampleNewTime);

void SampleSameTimeAgain(benchmark::State& state) {
  auto animation = character(30, 20);
  const std::vector<Engine::cMatrix> bind(30);
  animation->getMatrices(0.5f, &bind);
  for (auto _ : state) {
    animation->getMatrices(0.5f, &bind);
    benchmark::DoNotOptimize(animation->matrices().data());
  }
}
BENCHMARK(SampleSameTimeAgain);

} // namespace

BENCHMARK_MAIN();
