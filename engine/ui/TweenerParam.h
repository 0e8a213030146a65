#pragma once
// Engine::tween::TweenerParam: one tween, a set of floats moved together from
// their values when added to final values along one easing curve, optionally
// after a delay. A Tweener runs it; derived tweens hook its start, steps and end.

#include <memory>
#include <vector>

#include <boost/signals2/signal.hpp>

namespace Engine {
namespace tween {

class TweenerParam {
public:
  // Slots receive the tween; the shared handle they get stays valid for the call.
  using Signal = boost::signals2::signal<void(const std::shared_ptr<TweenerParam>&)>;

  // One animated float. target is not owned and must outlive the tween while
  // it runs; a null target is carried along and never written.
  struct Property {
    float* target;
    float finalValue;
    float initialValue;
  };

  // duration in seconds (a duration that is not positive jumps to the final
  // values at the first running step); transition 0-10 and ease 0-2 as in
  // runEquation; delay in seconds before the values start to move.
  TweenerParam(float duration, int transition, int ease, float delay);
  TweenerParam(const TweenerParam&) = delete;
  TweenerParam& operator=(const TweenerParam&) = delete;
  virtual ~TweenerParam();

  // Animates *target from its value now to finalValue. Properties are written
  // in the order they were added.
  void addProperty(float* target, float finalValue);

  // Makes the tween ready to run again over duration seconds, as if new: not
  // started, no time spent, no properties (a derived tween adds its own again
  // at its start); delay, easing and slots stay. Only for a tween that no
  // Tweener lists. A long chain of short tweens reuses its tweens this way
  // instead of allocating one (and its slots) per link.
  void rearm(float duration);

  // Hooks run by Tweener::step before the matching signals: once when the
  // tween starts (before its delay), after every value update, once at the end.
  virtual void onStart() {}
  virtual void onStep() {}
  virtual void onComplete() {}

  // Each made when first asked for: a signal costs several allocations, and
  // most tweens are listened to on one signal or none.
  Signal& startSignal() { return made(startSignal_); }
  Signal& stepSignal() { return made(stepSignal_); }
  Signal& completeSignal() { return made(completeSignal_); }

  const std::vector<Property>& getProperties() const { return properties_; }
  float getDuration() const { return duration_; }
  int getTransition() const { return transition_; }
  int getEase() const { return ease_; }
  float getDelay() const { return delay_; }
  // The start hooks have run.
  bool isStarted() const { return started_; }
  // Seconds spent in the current phase: the delay until it is over, then the
  // animation (at most the duration).
  float getElapsed() const { return elapsed_; }
  // The delay is over and the values move.
  bool isRunning() const { return running_; }

private:
  friend class Tweener;  // advances the phase, the clock and the values

  // Writes every property's value at the current elapsed time.
  void updateValues();

  static Signal& made(std::unique_ptr<Signal>& signal) {
    if (!signal) signal = std::make_unique<Signal>();
    return *signal;
  }
  // Fires signal when it was ever asked for.
  static void fire(const std::unique_ptr<Signal>& signal, const std::shared_ptr<TweenerParam>& tween) {
    if (signal) (*signal)(tween);
  }

  std::unique_ptr<Signal> startSignal_;
  std::unique_ptr<Signal> stepSignal_;
  std::unique_ptr<Signal> completeSignal_;
  std::vector<Property> properties_;
  float duration_;
  int transition_;
  int ease_;
  float delay_;
  bool started_ = false;
  float elapsed_ = 0;
  bool running_;
};

} // namespace tween
} // namespace Engine
