// Quartic easing: the fourth power of the time fraction.
#include "engine/ui/Quart.h"

namespace Engine {
namespace tween {

float Quart::easeIn(float t, float b, float k, float d) const {
  const float u = t / d;
  return k * u * u * u * u + b;
}

float Quart::easeOut(float t, float b, float k, float d) const {
  const float u = t / d - 1;
  return -k * (u * u * u * u - 1) + b;
}

float Quart::easeInOut(float t, float b, float k, float d) const {
  float h = t / (d / 2);  // 0..2 over the whole move
  if (h < 1) return k / 2 * h * h * h * h + b;
  h -= 2;
  return -k / 2 * (h * h * h * h - 2) + b;
}

} // namespace tween
} // namespace Engine
