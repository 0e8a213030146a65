// fastInvSqrt: a bit-pattern first guess refined by two Newton-like steps.
#include "engine/core/FastInvSqrt.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Engine {

float fastInvSqrt(float x) {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  // Unsigned arithmetic wraps modulo 2^32; only the magnitude of y0 matters.
  const uint32_t guessBits = (0xBE800000u - bits) >> 1;
  float y0 = 0.0f;
  std::memcpy(&y0, &guessBits, sizeof y0);
  // Each step is rounded to float on its own, as the curve's callers expect.
  const float scaled = 0.47f * x * y0 * y0;
  const float y1 = std::fabs(y0 * (1.47f - scaled));
  const float correction = 3.0f - x * y1 * y1;
  return 0.5f * y1 * correction;
}

} // namespace Engine
