// The position tween moves its control and the control's subtree along the
// curve from where the control stands when the tween starts.
#include "engine/ui/TweenPosition.h"

#include "engine/ui/Control.h"
#include "engine/ui/Easing.h"
#include "engine/ui/Tweener.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The child was placed at (10, 10) while its parent stood at the origin, and it keeps that offset:
// at half time the control is at (50, 25) and the child at (60, 35).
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
  // Elapsed time would now be 1.5 s of 1 s. The position stops at the target instead of running
  // past it, and the finished tween leaves the list.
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
  // Half of the 1 s delay has passed. The control must stay at (7, 7) and not jump to the tween's
  // start point (0, 0).
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(control.getPosition().x, 7.0f);
}

// A finished tween re-armed moves its control again exactly as a new tween with
// the same arguments would, its delay included, and its slots fire again.
TEST(TweenPosition, RetargetedTweenRunsAgainAsANewOneWould) {
  using Engine::cVector2;
  Engine::cControl reused;
  Engine::cControl fresh;
  Engine::tween::Tweener reusedTweener;
  Engine::tween::Tweener freshTweener;
  auto leg = std::make_shared<Engine::TweenPosition>(&reused, cVector2(0, 0), cVector2(10, 0), 0.5f,
                                                     Engine::tween::LINEAR, Engine::tween::EASE_IN, 0.25f);
  int completions = 0;
  leg->completeSignal().connect([&completions](const Engine::tween::Tweener::TweenPtr&) { ++completions; });
  reusedTweener.addTween(leg);
  // The bound of ten steps turns a tween that never ends into a failed assertion instead of an
  // endless loop.
  for (int step = 0; step < 10 && !reusedTweener.empty(); ++step) reusedTweener.step(0.25f);
  ASSERT_EQ(completions, 1);
  ASSERT_TRUE(reusedTweener.empty());

  // The finished tween has already left the list, so it is re-armed first and then added again.
  // The delay is no argument here: the 0.25 s given at construction stay in force.
  leg->retarget(cVector2(3, 4), cVector2(13, 24), 1.0f);
  EXPECT_FALSE(leg->isStarted());
  EXPECT_FALSE(leg->isRunning()) << "the delay is waited out again";
  EXPECT_EQ(leg->getElapsed(), 0.0f);
  EXPECT_FLOAT_EQ(leg->getDuration(), 1.0f);
  reusedTweener.addTween(leg);
  fresh.setPosition(reused.getPosition());  // both wait out the delay where they stand
  auto twin = std::make_shared<Engine::TweenPosition>(&fresh, cVector2(3, 4), cVector2(13, 24), 1.0f,
                                                      Engine::tween::LINEAR, Engine::tween::EASE_IN, 0.25f);
  freshTweener.addTween(twin);
  // The first 0.3 s step uses up the 0.25 s delay and moves nothing. Four more steps cover the 1 s
  // run, and the remaining ones check that both tweeners stay idle alike.
  for (int step = 0; step < 10; ++step) {
    SCOPED_TRACE(step);
    reusedTweener.step(0.3f);
    freshTweener.step(0.3f);
    EXPECT_EQ(reused.getPosition(), fresh.getPosition());
    EXPECT_EQ(leg->getCurrent(), twin->getCurrent());
    EXPECT_EQ(leg->getElapsed(), twin->getElapsed());
    // Re-arming must replace the animated properties; adding to them would make this count larger
    // than the twin's.
    EXPECT_EQ(leg->getProperties().size(), twin->getProperties().size());
    EXPECT_EQ(reusedTweener.size(), freshTweener.size());
  }
  EXPECT_EQ(reused.getPosition(), cVector2(13, 24));
  // The slot connected before the first run is still connected, so the second run raises the count
  // from 1 to 2.
  EXPECT_EQ(completions, 2);
}

} // namespace
