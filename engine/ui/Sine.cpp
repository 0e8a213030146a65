// Sine easing. The trigonometry runs in double precision on the float phase.
#include "engine/ui/Sine.h"

#include <cmath>

namespace Engine {
namespace tween {

float Sine::easeIn(float t, float b, float k, float d) const {
  return static_cast<float>(-k * std::cos(static_cast<double>(t / d * (EASING_PI / 2))) + k + b);
}

float Sine::easeOut(float t, float b, float k, float d) const {
  return static_cast<float>(k * std::sin(static_cast<double>(t / d * (EASING_PI / 2))) + b);
}

float Sine::easeInOut(float t, float b, float k, float d) const {
  return static_cast<float>(-k / 2 * (std::cos(static_cast<double>(EASING_PI * t / d)) - 1) + b);
}

} // namespace tween
} // namespace Engine
