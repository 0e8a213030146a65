// One tween's state and its value update; the stepping lives in Tweener.
#include "engine/ui/TweenerParam.h"

#include "engine/ui/Easing.h"

namespace Engine {
namespace tween {

TweenerParam::TweenerParam(float duration, int transition, int ease, float delay)
    : duration_(duration), transition_(transition), ease_(ease), delay_(delay), running_(delay <= 0) {}

TweenerParam::~TweenerParam() = default;

void TweenerParam::addProperty(float* target, float finalValue) {
  properties_.push_back({target, finalValue, target != nullptr ? *target : 0.0f});
}

void TweenerParam::rearm(float duration) {
  // properties_ keeps its storage: the start hooks fill it again.
  properties_.clear();
  duration_ = duration;
  started_ = false;
  elapsed_ = 0;
  running_ = delay_ <= 0;
}

void TweenerParam::updateValues() {
  for (const Property& property : properties_) {
    if (property.target == nullptr) continue;
    *property.target = runEquation(transition_, ease_, elapsed_, property.initialValue,
                                   property.finalValue - property.initialValue, duration_);
  }
}

} // namespace tween
} // namespace Engine
