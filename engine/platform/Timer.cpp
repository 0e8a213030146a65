// The frame timer: stepping, clamping, pacing and the render flag (see Timer.h).
#include "engine/platform/Timer.h"

#include <cmath>   // std::isfinite

#include "engine/core/Constants.h"

namespace Engine {
namespace {

// Rate bounds applied when the timer is created; setMinFps may go beyond them.
constexpr float minFpsDefault = 15.0f;
constexpr float maxFpsDefault = 200.0f;
constexpr float minFpsCap = 10.0f;
constexpr float maxFpsCap = 200.0f;

bool isPositiveRate(float fps) { return std::isfinite(fps) && fps > 0.0f; }

// value keeps its default when the key is missing, does not convert, or holds
// zero, a negative number or infinity (1 / value would then be no bound at all).
float readRate(cConstants* constants, const wchar_t* key, float fallback) {
  float value = fallback;
  if (constants != nullptr) constants->getFloat(L"Time", key, value);
  return isPositiveRate(value) ? value : fallback;
}

} // namespace

cTimer::cTimer(host::Clock& clock) : clock_(clock) {
  cConstants* constants = cConstants::getInstance();
  minFps_ = readRate(constants, L"MinFps", minFpsDefault);
  maxFps_ = readRate(constants, L"MaxFps", maxFpsDefault);
  if (minFps_ > minFpsCap) minFps_ = minFpsCap;
  if (maxFps_ > maxFpsCap) maxFps_ = maxFpsCap;

  minFrameMs_ = 1000.0 / maxFps_;
  maxFrameTime_ = 1.0f / minFps_;
  renderRate_ = maxFps_;
  lastReading_ = clock_.clockMs();
}

cTimer::~cTimer() = default;

void cTimer::readClock() {
  const uint32_t now = clock_.clockMs();
  elapsedMs_ += now >= lastReading_ ? now - lastReading_ : 1u;
  lastReading_ = now;
}

void cTimer::tick() {
  const uint64_t startMs = elapsedMs_;
  readClock();

  // Rate sample, about ten times a second.
  ++frames_;
  const uint64_t sampleMs = elapsedMs_ - lastSampleMs_;
  if (sampleMs > 100) {
    fps_ = static_cast<float>(frames_ * 1000.0 / static_cast<double>(sampleMs));
    frames_ = 0;
    lastSampleMs_ = elapsedMs_;
  }

  // Render credit: renderRate / fps per tick. A backlog above one frame is
  // dropped rather than rendered later.
  if (fps_ > 0.0f) {
    renderAccumulator_ += renderRate_ / fps_;
    if (renderAccumulator_ >= 1.0f) {
      renderFlag_ = true;
      renderAccumulator_ -= 1.0f;
      if (renderAccumulator_ > 1.0f) renderAccumulator_ = 0.0f;
    }
  }

  // Pacing: the time since the previous tick is the work of the last frame; pad
  // it up to 1 / MaxFps. This sleep is what keeps the never-blocking message
  // loop from using a whole processor.
  const double workMs = static_cast<double>(elapsedMs_ - startMs);
  if (workMs < minFrameMs_) {
    const double padMs = minFrameMs_ - workMs; // > 0 and at most 1000 / MaxFps
    clock_.sleepMs(padMs >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(padMs));
  } else {
    clock_.yield();
  }

  readClock();
  const float step = static_cast<float>(static_cast<double>(elapsedMs_ - startMs) * 0.001);
  dt_ = step;
  // A long frame (or the gap after a minimised spell) is bounded, and always drawn.
  if (dt_ > maxFrameTime_) {
    dt_ = maxFrameTime_;
    renderFlag_ = true;
  }
  if (dt_ == 0.0f) dt_ = 0.000001f;
  scaledDt_ = timeScale_ * dt_;
  if (resetPending_) {
    dt_ = 0.0f;
    scaledDt_ = 0.0f;
    resetPending_ = false;
  }
}

void cTimer::reset() {
  tick();
  dt_ = 0.0f;
  scaledDt_ = 0.0f;
  resetPending_ = true;
}

void cTimer::setMinFps(float fps) {
  if (!isPositiveRate(fps)) return;
  minFps_ = fps;
  maxFrameTime_ = 1.0f / fps;
}

bool cTimer::takeRenderFlag() {
  const bool render = renderFlag_;
  renderFlag_ = false;
  return render;
}

bool cTimer::setRenderFlag(bool render) {
  const bool previous = renderFlag_;
  renderFlag_ = render;
  return previous;
}

float scaledFrameTime() {
  const cTimer* timer = cTimer::getInstance();
  return timer != nullptr ? timer->getScaledDelta() : 0.0f;
}

} // namespace Engine
