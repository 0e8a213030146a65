#pragma once
// One running copy of an emitter: its particles, its own seeded random sequence
// (the same seed gives the same particles) and its placement for drawing.
// Coordinates are device pixels; a particle at p is drawn at p * scale + move.

#include "host/FxDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host::fx {

struct Context;
class Emitter;
class EffectFile;

class Instance {
public:
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Ages every particle by dt seconds, moves it (velocity, gravity, spin) and
  // removes those past their life. t, the run's time, is not needed for that.
  void advance(float t, float dt);
  // With on set, spawns the particles of the run's time span [t, t + dt) at
  // (x, y) plus a random offset within the emitter's area: the burst when the
  // span starts the run (t <= 0), then rate per second while t is within the
  // emitter's duration, fractions carried to the next call. Never more than the
  // emitter's maximum are alive; the surplus is dropped. z is not used.
  void emit(float x, float y, float z, float t, float dt, bool on);
  void setScale(float scale);
  void move(float x, float y, float z);
  // Draws the alive particles, oldest first, with one drawQuads call on the
  // library's device. Draws nothing when no particle is alive, without a device
  // (also after the library's shutdown) and for an emitter whose texture is not
  // loaded. An exception of the device passes to the caller.
  void render();
  // The box (device pixels) that render() would draw the alive particles in,
  // placed at scale and (moveX, moveY) instead of the instance's own
  // placement: x0, y0, x1, y1. False, box untouched, with no particle alive.
  bool reach(float scale, float moveX, float moveY, float box[4]) const;
  float scale() const { return scale_; }
  float moveX() const { return moveX_; }
  float moveY() const { return moveY_; }
  // Ends the instance; it must not be used afterwards.
  void release();

  size_t particleCount() const { return particles_.size(); }

private:
  friend class EffectFile;
  Instance(std::shared_ptr<Context> context, std::shared_ptr<const Emitter> emitter, uint32_t seed);
  ~Instance();

  struct Particle {
    float x, y;
    float vx, vy;
    float age, life;
    float rotation, spin;   // degrees, degrees per second
  };

  // Half the edge of the particle's quad at scale.
  float halfSize(const Particle& q, float scale) const;
  // Uniform in [0, 1) from the instance's own generator.
  float random();
  float between(float lo, float hi);
  void spawn(float x, float y);

  std::shared_ptr<Context> context_;
  std::shared_ptr<const Emitter> emitter_;
  std::vector<Particle> particles_;
  std::vector<Quad> quads_;   // reused by render
  uint64_t rng_;
  double carry_ = 0.0;         // fraction of a particle owed by the rate
  float scale_ = 1.0f;
  float moveX_ = 0.0f;
  float moveY_ = 0.0f;
};

} // namespace host::fx
