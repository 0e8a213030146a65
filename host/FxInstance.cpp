// Particle simulation and drawing of one emitter instance.
#include "host/FxInstance.h"

#include "host/FxContext.h"
#include "host/FxEmitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::fx {
namespace {

// Simulates the particles of one emitter run on the CPU and draws them as textured quads. emit
// turns a time span into a whole number of particles and has spawn draw their start values from
// the seeded generator. advance then ages and moves them and drops the dead ones, and render
// builds one quad for each survivor. Positions are stored unscaled, so setScale and move affect
// drawing alone, and reach can measure the same particles under another placement. The spawns
// share one generator state, so the number and order of random() calls decide what later particles
// look like.
constexpr float kPi = 3.14159265358979f;
// Float time steps lose a little: 20 slices of 0.05 s may add up to 0.9999998 s.
// A count that falls short of a whole particle by less than this still spawns it.
constexpr double kCountSlack = 1e-3;

uint8_t channel(uint32_t color, int shift) { return static_cast<uint8_t>((color >> shift) & 0xFF); }

// Blends the four 8-bit channels separately, each rounded to the nearest value: 0 to 255 at f =
// 0.5 gives 127.5 and so 128. f has to lie in [0, 1], which render ensures by clamping.
uint32_t lerpColor(uint32_t a, uint32_t b, float f) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = channel(a, shift);
    const float cb = channel(b, shift);
    const auto c = static_cast<uint32_t>(std::lround(ca + (cb - ca) * f));
    out |= std::min<uint32_t>(c, 255u) << shift;
  }
  return out;
}

} // namespace

Instance::Instance(std::shared_ptr<Context> context, std::shared_ptr<const Emitter> emitter, uint32_t seed)
    : context_(std::move(context)), emitter_(std::move(emitter)), rng_(seed) {
  // The cap of 1024 keeps a large maxParticles from claiming its memory up front; the vector still
  // grows beyond it when needed.
  particles_.reserve(static_cast<size_t>(std::min(emitter_->params().maxParticles, 1024)));
}

Instance::~Instance() = default;

// The destructor is private, so holders end an instance through here. It must have been made with
// new.
void Instance::release() { delete this; }

float Instance::random() {
  // splitmix64: small, fast and the same on every machine.
  rng_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = rng_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly. The largest result is 16777215 / 16777216, so 1.0 is
  // never returned.
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

float Instance::between(float lo, float hi) { return lo + (hi - lo) * random(); }

void Instance::advance(float, float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) return;
  const EmitterParams& p = emitter_->params();
  for (Particle& q : particles_) {
    q.age += dt;
    // Velocity changes before position, so this step's gravity already counts: from rest, gravity
    // 100 and dt 0.1 give a speed of 10 and a move of 1.
    q.vx += p.gravityX * dt;
    q.vy += p.gravityY * dt;
    q.x += q.vx * dt;
    q.y += q.vy * dt;
    // fmod keeps the sign, so the angle stays between -360 and 360 and loses no precision over a
    // long life.
    q.rotation = std::fmod(q.rotation + q.spin * dt, 360.0f);
  }
  // remove_if keeps the survivors in order, which drawing oldest first depends on.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& q) { return q.age >= q.life; }),
                   particles_.end());
}

void Instance::spawn(float x, float y) {
  const EmitterParams& p = emitter_->params();
  Particle q{};
  // Centres the offset on the emitter: areaW 40 gives x - 20 up to x + 20. The order of the draws
  // from here to spin is part of what a seed means; swapping two of them changes the particles.
  q.x = x + (random() - 0.5f) * p.areaW;
  q.y = y + (random() - 0.5f) * p.areaH;
  const float direction = (p.angle + (random() - 0.5f) * p.spread) * (kPi / 180.0f);
  const float speed = between(p.speed.min, p.speed.max);
  q.vx = std::cos(direction) * speed;
  q.vy = std::sin(direction) * speed;
  q.life = between(p.life.min, p.life.max);
  q.spin = between(p.spin.min, p.spin.max);
  if (static_cast<int>(particles_.size()) < p.maxParticles) particles_.push_back(q);
}

void Instance::emit(float x, float y, float, float t, float dt, bool on) {
  if (!on || !std::isfinite(t) || !std::isfinite(dt) || dt <= 0.0f) return;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const EmitterParams& p = emitter_->params();
  int count = 0;
  // A call with t at or below zero starts a run: the fraction left by an earlier run is dropped
  // and the burst is due.
  if (t <= 0.0f) {
    carry_ = 0.0;
    count = p.burst;
  }
  // The part of [t, t + dt) that lies within the run's emission time.
  double span = dt;
  if (p.duration > 0.0f) {
    // With duration 1, t 0.9 and dt 0.3 only 0.1 s counts, so a rate of 50 gives 5 particles. Past
    // the duration the difference is negative and becomes 0.
    const double from = std::max(0.0, static_cast<double>(t));
    const double to = std::min(static_cast<double>(t) + dt, static_cast<double>(p.duration));
    span = std::max(0.0, to - from);
  }
  carry_ += static_cast<double>(p.rate) * span;
  const double whole = std::floor(carry_ + kCountSlack);
  // The slack can round up, as 2.9995 gives 3 whole particles; the max keeps the carry from
  // turning negative then.
  carry_ = std::max(0.0, carry_ - whole);
  // Bounded by the room left, so a huge step never loops long.
  const double room = static_cast<double>(p.maxParticles) - static_cast<double>(particles_.size());
  // The limit is applied in double, before the cast, because converting a double beyond int's
  // range is undefined.
  count = static_cast<int>(std::min(static_cast<double>(count) + whole, std::max(0.0, room)));
  for (int i = 0; i < count; ++i) spawn(x, y);
}

void Instance::setScale(float scale) { scale_ = scale; }

void Instance::move(float x, float y, float) {
  moveX_ = x;
  moveY_ = y;
}

float Instance::halfSize(const Particle& q, float scale) const {
  const EmitterParams& p = emitter_->params();
  const float f = std::clamp(q.age / q.life, 0.0f, 1.0f);
  // At half of its life, with sizes 10 to 30 and scale 2, the edge is 40 and the result 20.
  return 0.5f * scale * (p.sizeStart + (p.sizeEnd - p.sizeStart) * f);
}

bool Instance::reach(float scale, float moveX, float moveY, float box[4]) const {
  if (particles_.empty()) return false;
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  bool first = true;
  for (const Particle& q : particles_) {
    // A turned square stays within its centre plus the half diagonal (1.5 > sqrt 2).
    const float r = 1.5f * std::fabs(halfSize(q, scale));
    const float cx = q.x * scale + moveX;
    const float cy = q.y * scale + moveY;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) {
      // Nothing to go by: the whole plane.
      const float inf = std::numeric_limits<float>::infinity();
      box[0] = box[1] = -inf;
      box[2] = box[3] = inf;
      return true;
    }
    // The first particle replaces the starting zeros; otherwise the box would always include the
    // origin.
    if (first || cx - r < x0) x0 = cx - r;
    if (first || cy - r < y0) y0 = cy - r;
    if (first || cx + r > x1) x1 = cx + r;
    if (first || cy + r > y1) y1 = cy + r;
    first = false;
  }
  box[0] = x0;
  box[1] = y0;
  box[2] = x1;
  box[3] = y1;
  return true;
}

void Instance::render() {
  Device* device = context_->device;
  if (!device || particles_.empty()) return;
  const EmitterParams& p = emitter_->params();
  const TextureHandle texture = emitter_->texture();
  // A named texture without a handle means no drawing, while an emitter that names no texture is
  // drawn with handle 0.
  if (!p.texture.empty() && texture == 0) return;

  quads_.clear();
  quads_.reserve(particles_.size());
  for (const Particle& q : particles_) {
    const float f = std::clamp(q.age / q.life, 0.0f, 1.0f);
    const float half = halfSize(q, scale_);
    const float cx = q.x * scale_ + moveX_;
    const float cy = q.y * scale_ + moveY_;
    const float a = q.rotation * (kPi / 180.0f);
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Corners (-h,-h), (h,-h), (h,h), (-h,h) turned clockwise on screen (y down).
    static constexpr float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static constexpr float kCornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    Quad quad{};
    for (int k = 0; k < 4; ++k) {
      const float ox = kCornerX[k] * half;
      const float oy = kCornerY[k] * half;
      // At 90 degrees c is 0 and s is 1, so the corner (-h, -h) lands at (h, -h): top left becomes
      // top right.
      quad.x[k] = cx + ox * c - oy * s;
      quad.y[k] = cy + ox * s + oy * c;
    }
    quad.color = lerpColor(p.colorStart, p.colorEnd, f);
    quads_.push_back(quad);
  }
  device->drawQuads(texture, p.blend, quads_.data(), quads_.size());
}

} // namespace host::fx
