#pragma once
// Engine::tween::Easing: the interface of one easing transition (the classic
// easing equations) in its three variants, and runEquation, which picks the
// transition and variant by number. Equations are pure functions of
// (t time since start, b start value, k change, d duration in seconds).

namespace Engine {
namespace tween {

// Transition numbers: rows of the easing table.
enum eTransition {
  LINEAR = 0,
  SINE = 1,
  QUINT = 2,
  QUART = 3,
  QUAD = 4,
  EXPO = 5,
  ELASTIC = 6,
  CUBIC = 7,
  CIRC = 8,
  BOUNCE = 9,
  BACK = 10,
  TRANSITION_COUNT = 11,
};

// Ease kinds: which end of the curve is slow.
enum eEase {
  EASE_IN = 0,
  EASE_OUT = 1,
  EASE_IN_OUT = 2,
};

// pi as the equations use it: the single-precision value.
constexpr float EASING_PI = 3.1415927f;

class Easing {
public:
  virtual ~Easing() = default;
  // Each returns the value at time t of a move from b to b + k that lasts d
  // seconds; d must be positive (runEquation guards that). t is not clamped:
  // values outside 0..d extrapolate the curve.
  virtual float easeIn(float t, float b, float k, float d) const = 0;
  virtual float easeOut(float t, float b, float k, float d) const = 0;
  virtual float easeInOut(float t, float b, float k, float d) const = 0;
};

// The value of transition (0-10) in ease kind (0 in, 1 out, 2 in and out) at
// time t. A transition or ease kind out of range leaves the value at b, and a
// duration that is not positive is already at its end (b + k), so bad numbers
// never read outside the table or divide by zero.
float runEquation(int transition, int ease, float t, float b, float k, float d);

} // namespace tween
} // namespace Engine
