#pragma once
// The engine's pseudo-random numbers: one process-wide 15-bit generator with the
// classic sequence (seed * 214013 + 2531011, bits 16..30), seed 1 at start.
// Single thread only; nothing here calls std::rand.

#include <cstdint>

namespace Engine {

// Restarts the sequence; seedRandom(1) gives the sequence of a fresh process.
void seedRandom(uint32_t seed);

// Next value of the sequence, 0 to 32767.
int nextRandom();

// min + (max - min) * r / 32768 truncated toward zero, r the generator's next value:
// min to max - 1 for min < max, exactly min for min == max. A seed above 0 reseeds
// the generator first; 0 or below continues the sequence.
int randomInRange(int min, int max, int seed = 0);

// min + r * (max - min) / 32767 with r the generator's next value, so both bounds
// can come out (min when r is 0, max when r is 32767). A seed above 0 reseeds first.
float randomFloat(float min, float max, int seed = 0);

// r * 2 / 32767 - 1 with r the generator's next value: -1 to 1, both included.
float randomSigned();

} // namespace Engine
