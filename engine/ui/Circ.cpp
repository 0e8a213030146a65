// Circular easing: a quarter circle. Times outside 0..d give NaN (the root of
// a negative number); the Tweener never passes them. Roots run in double.
#include "engine/ui/Circ.h"

#include <cmath>

namespace Engine {
namespace tween {

float Circ::easeIn(float t, float b, float k, float d) const {
  const float u = t / d;
  return static_cast<float>(-k * (std::sqrt(static_cast<double>(1 - u * u)) - 1) + b);
}

float Circ::easeOut(float t, float b, float k, float d) const {
  const float u = t / d - 1;
  return static_cast<float>(k * std::sqrt(static_cast<double>(1 - u * u)) + b);
}

float Circ::easeInOut(float t, float b, float k, float d) const {
  float h = t / (d / 2);  // 0..2 over the whole move
  if (h < 1) return static_cast<float>(-k / 2 * (std::sqrt(static_cast<double>(1 - h * h)) - 1) + b);
  h -= 2;
  return static_cast<float>(k / 2 * (std::sqrt(static_cast<double>(1 - h * h)) + 1) + b);
}

} // namespace tween
} // namespace Engine
