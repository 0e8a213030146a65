#pragma once
// Engine::cTimedCall: runs a plain function with one argument once, after a
// delay of game time (the sum of the frame timer's scaled steps of the frames
// that ticked it). Records live in one process-wide registry until destroyed.

#include <cstdint>
#include <set>

namespace Engine {

class cTimedCall {
public:
  // What runs when the call fires. May be null: the call then fires silently.
  using Function = void (*)(void* argument);

  // Creates a record with elapsed 0 and registers it. The record is owned by the
  // registry's walk (tickAll deletes it after it fires); deleting it earlier
  // cancels the call. delay is in seconds of game time; 0 or less fires on the
  // first tick.
  static cTimedCall* schedule(float delay, Function function, void* argument);

  // Removes the record from the registry. Safe during tickAll: a record that is
  // deleted by another call's function is neither ticked nor deleted again.
  ~cTimedCall();
  cTimedCall(const cTimedCall&) = delete;
  cTimedCall& operator=(const cTimedCall&) = delete;

  // Adds the frame timer's scaled step (the timer must exist) and, once the
  // elapsed time reaches the delay, runs the function. True when the call fired
  // in this tick; the caller then destroys the record.
  bool tick();

  // The frame's step, for every frame that is neither paused nor minimised:
  // ticks each registered record in registry order, then deletes those that
  // fired, in the order they fired, after all have been ticked. Calls scheduled
  // by a function during the walk are first ticked in the next frame. If a
  // function throws, the records that fired so far are still deleted.
  static void tickAll();

  // The registered records, ordered by address. Owns nothing.
  static const std::set<cTimedCall*>& registry();

private:
  cTimedCall(float delay, Function function, void* argument);

  // Adds the timer's scaled step; true when the delay has been reached.
  bool advance();
  void fire() const;

  float elapsed_ = 0.0f; // seconds of game time since scheduling
  float delay_;
  Function function_;
  void* argument_;
  // Tells a live record from a new one that reuses a freed record's address
  // during a walk.
  uint64_t serial_;
};

} // namespace Engine
