// The engine's 15-bit linear congruential generator and the range helpers over it.
#include "engine/core/Random.h"

namespace Engine {
namespace {

uint32_t& randomState() {
  static uint32_t state = 1;
  return state;
}

} // namespace

void seedRandom(uint32_t seed) { randomState() = seed; }

int nextRandom() {
  uint32_t& state = randomState();
  state = state * 214013u + 2531011u;   // wraps modulo 2^32 by design
  return static_cast<int>((state >> 16) & 0x7FFF);
}

int randomInRange(int min, int max, int seed) {
  if (seed > 0) seedRandom(static_cast<uint32_t>(seed));
  const int64_t r = nextRandom();
  // NOTE: r / 32768 is exact in any float, so the product is done exactly in 64-bit
  // integers; the division truncates toward zero like the float formula, and the
  // span cannot overflow for any pair of ints.
  const int64_t span = static_cast<int64_t>(max) - min;
  return static_cast<int>(min + span * r / 32768);
}

float randomFloat(float min, float max, int seed) {
  if (seed > 0) seedRandom(static_cast<uint32_t>(seed));
  const float r = static_cast<float>(nextRandom());
  return min + r * (max - min) / 32767.0f;
}

float randomSigned() { return static_cast<float>(nextRandom()) * 2.0f / 32767.0f - 1.0f; }

} // namespace Engine
