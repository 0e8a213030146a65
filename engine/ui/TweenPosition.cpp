// The position tween; see TweenPosition.h.
#include "engine/ui/TweenPosition.h"

#include "engine/ui/Control.h"

namespace Engine {

TweenPosition::TweenPosition(cControl* control, const cVector2& start, const cVector2& target, float duration,
                             int transition, int ease, float delay)
    : TweenerParam(duration, transition, ease, delay),
      control_(control),
      current_(start),
      start_(start),
      target_(target) {}

void TweenPosition::retarget(const cVector2& start, const cVector2& target, float duration) {
  rearm(duration);
  // Back to the start, because onStart animates from whatever current_ holds; otherwise a reused
  // tween would set off from where the last run ended.
  current_ = start;
  start_ = start;
  target_ = target;
}

void TweenPosition::onStart() {
  // The tween writes through these pointers into current_, and onStep then hands the result to the
  // control.
  addProperty(&current_.x, target_.x);
  addProperty(&current_.y, target_.y);
}

void TweenPosition::onStep() {
  if (control_ != nullptr) control_->setPosition(current_);
}

} // namespace Engine
