// Engine::cVector2 arithmetic that is not inline.
#include "engine/core/Vector2.h"

#include <cmath>   // Required for: std::sqrt(float)

namespace Engine {

cVector2 cVector2::operator+=(const cVector2& other) {
  x += other.x;
  y += other.y;
  return *this;
}

cVector2 cVector2::operator/(float divisor) const {
  const float reciprocal = 1.0f / divisor;
  return cVector2(x * reciprocal, y * reciprocal);
}

float cVector2::length() const { return std::sqrt(lengthSquared()); }

// A negative r also reverses the direction. (3, 4) has length 5, so setLength(10) scales by 2 to
// (6, 8).
void cVector2::setLength(float r) {
  const float current = length();
  // For a zero vector, r / 0 times 0 would turn both components into NaN.
  if (current == 0.0f) return;
  const float scale = r / current;
  x *= scale;
  y *= scale;
}

} // namespace Engine
