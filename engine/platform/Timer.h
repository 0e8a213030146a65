#pragma once
// Engine::cTimer: the frame timer. Measures each frame on a 32-bit millisecond
// clock, bounds the step to 1 / MinFps, paces the loop to at most MaxFps ticks a
// second by sleeping, and raises the render flag for the frames to be drawn.

#include <cstdint>

#include "engine/core/Singleton.h"
#include "host/Clock.h"

namespace Engine {

class cTimer : public cSingleton<cTimer> {
public:
  // Reads MinFps and MaxFps from the constants store's group "Time" (defaults 15
  // and 200; MinFps is capped at 10 and MaxFps at 200). Without a constants store
  // the defaults hold. A value that is not a positive finite number keeps its
  // default. Reads the clock once; the clock must outlive the timer.
  explicit cTimer(host::Clock& clock = host::systemClock());
  virtual ~cTimer();

  // One frame: measures the time since the last tick, sleeps to pace the loop,
  // then sets the step (never 0, at most 1 / MinFps) and the scaled step.
  virtual void tick();
  // A tick whose step and scaled step are then 0, and so are those of the next
  // tick. The clock, getTime() and the rate sample still advance.
  virtual void reset();

  // Step of the last tick times the time scale, in seconds: what game logic,
  // views and fades move by.
  virtual float getScaledDelta() const { return scaledDt_; }
  // Step of the last tick in seconds, unscaled.
  virtual float getDelta() const { return dt_; }
  virtual float getTimeScale() const { return timeScale_; }
  // Takes effect from the next tick on. 0 stops game time; the step still runs.
  virtual void setTimeScale(float scale) { timeScale_ = scale; }
  virtual float getMinFps() const { return minFps_; }
  // Largest step becomes 1 / fps seconds. No cap applies here (20 gives 0.05 s);
  // a value that is not a positive finite number is ignored.
  virtual void setMinFps(float fps);
  // Ticks per second, sampled about every 0.1 s; 0 until the first sample.
  virtual float getFps() const { return fps_; }
  // Seconds of clock time since creation, sleeps included.
  virtual float getTime() const { return static_cast<float>(elapsedMs_ * 0.001); }
  // True when this frame is to be rendered; clears the flag.
  virtual bool takeRenderFlag();
  // Stores the render flag and returns its previous value.
  virtual bool setRenderFlag(bool render);

private:
  // Adds the milliseconds since the last reading to elapsedMs_. A reading below
  // the last one (the counter wrapped after ~49.7 days) counts as 1 ms.
  void readClock();

  host::Clock& clock_;
  uint32_t lastReading_ = 0;
  bool resetPending_ = false;
  // NOTE: time is kept in whole milliseconds, not in float seconds: a float sum
  // stops growing by 5 ms steps after about a day and a half, which would freeze
  // every step at its floor.
  uint64_t elapsedMs_ = 0;
  float timeScale_ = 1.0f;
  float dt_ = 0.0f;
  float scaledDt_ = 0.0f;
  // 1000 / MaxFps: ticks shorter than this are padded by sleeping. Kept in
  // milliseconds so that 200 fps pads a 1 ms frame by exactly 4 ms.
  double minFrameMs_ = 0.0;
  float maxFrameTime_ = 0.0f; // seconds, 1 / MinFps
  float minFps_ = 15.0f;
  float maxFps_ = 200.0f;
  float fps_ = 0.0f;
  uint32_t frames_ = 0;
  uint64_t lastSampleMs_ = 0;
  bool renderFlag_ = true;
  float renderAccumulator_ = 0.0f;
  float renderRate_ = 0.0f; // renders a second aimed at: MaxFps
};

// The timer's scaled step of this frame in seconds, what update() hooks and
// fades move by; 0 when there is no timer.
float scaledFrameTime();

} // namespace Engine
