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

} // namespace Engine
