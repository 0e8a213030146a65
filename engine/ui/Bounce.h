#pragma once
// Engine::tween::Bounce: the easing transition that follows decaying parabolic
// bounces against the end value.
// Stateless; runEquation holds the one instance.

#include "engine/ui/Easing.h"

namespace Engine {
namespace tween {

class Bounce : public Easing {
public:
  float easeIn(float t, float b, float k, float d) const override;
  float easeOut(float t, float b, float k, float d) const override;
  float easeInOut(float t, float b, float k, float d) const override;
};

} // namespace tween
} // namespace Engine
