// Bounce easing: ease out is four parabolic arcs that touch the end value,
// each lower than the one before; ease in is ease out mirrored in time.
#include "engine/ui/Bounce.h"

namespace Engine {
namespace tween {

float Bounce::easeIn(float t, float b, float k, float d) const {
  return k - Bounce::easeOut(d - t, 0, k, d) + b;
}

float Bounce::easeOut(float t, float b, float k, float d) const {
  float u = t / d;
  if (u < 1 / 2.75f) return k * (7.5625f * u * u) + b;
  if (u < 2 / 2.75f) {
    u -= 1.5f / 2.75f;
    return k * (7.5625f * u * u + 0.75f) + b;
  }
  if (u < 2.5f / 2.75f) {
    u -= 2.25f / 2.75f;
    return k * (7.5625f * u * u + 0.9375f) + b;
  }
  u -= 2.625f / 2.75f;
  return k * (7.5625f * u * u + 0.984375f) + b;
}

float Bounce::easeInOut(float t, float b, float k, float d) const {
  if (t < d / 2) return Bounce::easeIn(t * 2, 0, k, d) * 0.5f + b;
  return Bounce::easeOut(t * 2 - d, 0, k, d) * 0.5f + k * 0.5f + b;
}

} // namespace tween
} // namespace Engine
