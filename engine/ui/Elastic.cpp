// Elastic easing: a sine of period p (0.3 of the duration, 0.45 for in and
// out) under an exponential envelope, shifted by a quarter period so it meets
// the ends. The ends are returned exactly; the powers and sines run in double.
#include "engine/ui/Elastic.h"

#include <cmath>

namespace Engine {
namespace tween {

namespace {

// sin((x·d − s)·2π/p) with s = p/4, the oscillation of the curve.
double wave(float x, float d, float p) {
  const float s = p / 4;
  return std::sin(static_cast<double>((x * d - s) * (2 * EASING_PI) / p));
}

} // namespace

float Elastic::easeIn(float t, float b, float k, float d) const {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + k;
  const float v = u - 1;
  return static_cast<float>(b - k * std::pow(2.0, static_cast<double>(10 * v)) * wave(v, d, d * 0.3f));
}

float Elastic::easeOut(float t, float b, float k, float d) const {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + k;
  return static_cast<float>(k * std::pow(2.0, static_cast<double>(-10 * u)) * wave(u, d, d * 0.3f) + k + b);
}

float Elastic::easeInOut(float t, float b, float k, float d) const {
  if (t == 0) return b;
  const float h = t / (d / 2);  // 0..2 over the whole move
  if (h == 2) return b + k;
  const float p = d * 0.45f;
  const float v = h - 1;
  if (h < 1) return static_cast<float>(b - 0.5 * k * std::pow(2.0, static_cast<double>(10 * v)) * wave(v, d, p));
  return static_cast<float>(k * std::pow(2.0, static_cast<double>(-10 * v)) * wave(v, d, p) * 0.5 + k + b);
}

} // namespace tween
} // namespace Engine
