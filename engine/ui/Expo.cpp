// Exponential easing. The ends are returned exactly (2^-10 is not 0); the
// powers run in double precision.
#include "engine/ui/Expo.h"

#include <cmath>

namespace Engine {
namespace tween {

float Expo::easeIn(float t, float b, float k, float d) const {
  if (t == 0) return b;
  return static_cast<float>(k * std::pow(2.0, static_cast<double>(10 * (t / d - 1))) + b);
}

float Expo::easeOut(float t, float b, float k, float d) const {
  if (t == d) return b + k;
  return static_cast<float>(k * (1 - std::pow(2.0, static_cast<double>(-10 * t / d))) + b);
}

float Expo::easeInOut(float t, float b, float k, float d) const {
  if (t == 0) return b;
  if (t == d) return b + k;
  const float h = t / (d / 2);  // 0..2 over the whole move
  if (h < 1) return static_cast<float>(k / 2 * std::pow(2.0, static_cast<double>(10 * (h - 1))) + b);
  return static_cast<float>(k / 2 * (2 - std::pow(2.0, static_cast<double>(-10 * (h - 1)))) + b);
}

} // namespace tween
} // namespace Engine
