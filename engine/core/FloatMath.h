#pragma once
// Float forms of the runtime's mathematics where the game's arithmetic must match
// the double-precision routine rounded once to float, not the float routine.

#include <cmath>

namespace Engine {

// The double sine of x, rounded to float.
inline float sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

} // namespace Engine
