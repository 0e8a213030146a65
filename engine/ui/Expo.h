#pragma once
// Engine::tween::Expo: the easing transition that follows powers of two; its
// ends are exact.
// Stateless; runEquation holds the one instance.

#include "engine/ui/Easing.h"

namespace Engine {
namespace tween {

class Expo : public Easing {
public:
  float easeIn(float t, float b, float k, float d) const override;
  float easeOut(float t, float b, float k, float d) const override;
  float easeInOut(float t, float b, float k, float d) const override;
};

} // namespace tween
} // namespace Engine
