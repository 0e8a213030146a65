#pragma once
// Engine::tween::Circ: the easing transition that follows a quarter circle.
// Stateless; runEquation holds the one instance.

#include "engine/ui/Easing.h"

namespace Engine {
namespace tween {

class Circ : public Easing {
public:
  float easeIn(float t, float b, float k, float d) const override;
  float easeOut(float t, float b, float k, float d) const override;
  float easeInOut(float t, float b, float k, float d) const override;
};

} // namespace tween
} // namespace Engine
