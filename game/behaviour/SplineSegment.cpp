// B-spline coefficients and the screen angle of a move, in single precision.
#include "game/behaviour/SplineSegment.h"

#include <cmath>

namespace {

// Expands the spline's basis for one coordinate into powers of u. For 0, 6, 12, 18 the
// coefficients are 6, 6, 0, 0, so the value runs evenly from 6 at u = 0 to 12 at u = 1.
void setCoefficients(float c[4], float p0, float p1, float p2, float p3) {
  c[0] = (p0 + 4.0f * p1 + p2) / 6.0f;
  c[1] = (p2 - p0) / 2.0f;
  c[2] = (p0 - 2.0f * p1 + p2) / 2.0f;
  c[3] = (-p0 + 3.0f * (p1 - p2) + p3) / 6.0f;
}

float evaluate(const float c[4], float u) { return ((c[3] * u + c[2]) * u + c[1]) * u + c[0]; }

} // namespace

void cSplineSegment::setControlPoints(const Engine::cVector2& p0, const Engine::cVector2& p1,
                                      const Engine::cVector2& p2, const Engine::cVector2& p3) {
  setCoefficients(x, p0.x, p1.x, p2.x, p3.x);
  setCoefficients(y, p0.y, p1.y, p2.y, p3.y);
}

Engine::cVector2 cSplineSegment::getPoint(float u) const { return Engine::cVector2(evaluate(x, u), evaluate(y, u)); }

// Screen y grows downwards, so it is negated first: (3, -3) gives atan2(3, 3), which is 45
// degrees.
float vectorToAngle(const Engine::cVector2& d) {
  static const float kDegreesPerRadian = 1.0f / static_cast<float>(M_PI / 180.0);
  return std::atan2(-d.y, d.x) * kDegreesPerRadian;
}
