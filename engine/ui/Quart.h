#pragma once
// Engine::tween::Quart: the easing transition that follows the fourth power of time.
// Stateless; runEquation holds the one instance.

#include "engine/ui/Easing.h"

namespace Engine {
namespace tween {

class Quart : public Easing {
public:
  float easeIn(float t, float b, float k, float d) const override;
  float easeOut(float t, float b, float k, float d) const override;
  float easeInOut(float t, float b, float k, float d) const override;
};

} // namespace tween
} // namespace Engine
