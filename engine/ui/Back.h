#pragma once
// Engine::tween::Back: the easing transition that backs up past the start or
// overshoots the end (overshoot s = 1.70158).
// Stateless; runEquation holds the one instance.

#include "engine/ui/Easing.h"

namespace Engine {
namespace tween {

class Back : public Easing {
public:
  float easeIn(float t, float b, float k, float d) const override;
  float easeOut(float t, float b, float k, float d) const override;
  float easeInOut(float t, float b, float k, float d) const override;
};

} // namespace tween
} // namespace Engine
