#pragma once
// fastInvSqrt: the engine's approximate 1/sqrt(x) on floats, shared by the sound
// volume curve and the matrix scale helpers. Its exact steps are part of both
// results, so it must not be swapped for the library's square root.

namespace Engine {

// A little below the true 1/sqrt(x) for x > 0 (exactly 1 for 1); a large finite
// number for 0. Negative x gives no useful value.
float fastInvSqrt(float x);

} // namespace Engine
