// Linear easing: every variant moves at constant speed.
#include "engine/ui/Linear.h"

namespace Engine {
namespace tween {

float Linear::easeIn(float t, float b, float k, float d) const { return k * t / d + b; }

float Linear::easeOut(float t, float b, float k, float d) const { return k * t / d + b; }

float Linear::easeInOut(float t, float b, float k, float d) const { return k * t / d + b; }

} // namespace tween
} // namespace Engine
