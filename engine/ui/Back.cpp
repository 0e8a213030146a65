// Back easing: a cubic that dips below the start (ease in) or overshoots the
// end (ease out) by an amount set by the overshoot constant.
#include "engine/ui/Back.h"

namespace Engine {
namespace tween {

namespace {
// About a 10% overshoot; in and out uses 1.525 times it over each half.
constexpr float OVERSHOOT = 1.70158f;
} // namespace

float Back::easeIn(float t, float b, float k, float d) const {
  const float s = OVERSHOOT;
  const float u = t / d;
  return k * u * u * ((s + 1) * u - s) + b;
}

float Back::easeOut(float t, float b, float k, float d) const {
  const float s = OVERSHOOT;
  const float u = t / d - 1;
  return k * (u * u * ((s + 1) * u + s) + 1) + b;
}

float Back::easeInOut(float t, float b, float k, float d) const {
  const float s = OVERSHOOT * 1.525f;
  float h = t / (d / 2);  // 0..2 over the whole move
  if (h < 1) return k / 2 * (h * h * ((s + 1) * h - s)) + b;
  h -= 2;
  return k / 2 * (h * h * ((s + 1) * h + s) + 2) + b;
}

} // namespace tween
} // namespace Engine
