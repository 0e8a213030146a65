// Quadratic easing: the square of the time fraction.
#include "engine/ui/Quad.h"

namespace Engine {
namespace tween {

float Quad::easeIn(float t, float b, float k, float d) const {
  const float u = t / d;
  return k * u * u + b;
}

float Quad::easeOut(float t, float b, float k, float d) const {
  const float u = t / d;
  return -k * u * (u - 2) + b;
}

float Quad::easeInOut(float t, float b, float k, float d) const {
  const float h = t / (d / 2);  // 0..2 over the whole move
  if (h < 1) return k / 2 * h * h + b;
  return -k / 2 * ((h - 1) * (h - 3) - 1) + b;
}

} // namespace tween
} // namespace Engine
