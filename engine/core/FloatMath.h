#pragma once
// Float forms of the runtime's mathematics where the game's arithmetic must match
// the double-precision routine rounded once to float, not the float routine.

#include <cmath>

namespace Engine {

// A full turn in radians, as float.
constexpr float kTwoPi = 6.2831853f;

// -1, 0 or 1 by the sign of value (0 for 0 and NaN).
inline float sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

// The double sine of x, rounded to float.
inline float sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

} // namespace Engine
