// The position tween moves its control and the control's subtree along the
// curve from where the control stands when the tween starts.
#include "engine/ui/TweenPosition.h"

#include "engine/ui/Control.h"
#include "engine/ui/Easing.h"
#include "engine/ui/Tweener.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TweenPosition, MovesTheControlAndItsChildrenToTheTarget) {
  Engine::cControl control;
  auto* child = new Engine::cControl(&control);
  child->setPosition(10, 10);
  Engine::tween::Tweener tweener;
  tweener.addTween(std::make_shared<Engine::TweenPosition>(&control, Engine::cVector2(0, 0),
                                                           Engine::cVector2(100, 50), 1.0f,
                                                           Engine::tween::LINEAR, Engine::tween::EASE_IN, 0.0f));
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(control.getPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(control.getPosition().y, 25.0f);
  EXPECT_FLOAT_EQ(child->getPosition().x, 60.0f);
  EXPECT_FLOAT_EQ(child->getPosition().y, 35.0f);
  tweener.step(1.0f);
  EXPECT_FLOAT_EQ(control.getPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(control.getPosition().y, 50.0f);
  EXPECT_TRUE(tweener.empty());
}

TEST(TweenPosition, DelayedTweenHoldsTheControlUntilTheDelayIsOver) {
  Engine::cControl control;
  control.setPosition(7, 7);
  Engine::tween::Tweener tweener;
  tweener.addTween(std::make_shared<Engine::TweenPosition>(&control, Engine::cVector2(0, 0),
                                                           Engine::cVector2(100, 0), 1.0f,
                                                           Engine::tween::LINEAR, Engine::tween::EASE_IN, 1.0f));
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(control.getPosition().x, 7.0f);
}

} // namespace
