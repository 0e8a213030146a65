#pragma once
// Engine::TweenPosition: a tween that moves a control (and its subtree) from a
// start position to a target position along one easing curve.

#include "engine/core/Vector2.h"
#include "engine/ui/TweenerParam.h"

namespace Engine {

class cControl;

class TweenPosition : public tween::TweenerParam {
public:
  // control is not owned and must outlive the tween while a Tweener runs it.
  TweenPosition(cControl* control, const cVector2& start, const cVector2& target, float duration, int transition,
                int ease, float delay);

  // Ready to move the control again, from start to target over duration
  // seconds; see TweenerParam::rearm for when it may be called.
  void retarget(const cVector2& start, const cVector2& target, float duration);

  // Animates the current position's x and y from their values at the start.
  void onStart() override;
  // Places the control at the current position.
  void onStep() override;

  const cVector2& getCurrent() const { return current_; }
  const cVector2& getStart() const { return start_; }
  const cVector2& getTarget() const { return target_; }

private:
  cControl* control_;
  cVector2 current_;
  cVector2 start_;
  cVector2 target_;
};

} // namespace Engine
