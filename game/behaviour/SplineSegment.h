#pragma once
// cSplineSegment: one piece of a uniform cubic B-spline through four control
// points, kept as the coefficients of u^0..u^3 per coordinate. All single
// precision, evaluated in Horner form, so a segment read back from a save
// yields the very points it yielded before.

#include "engine/core/Vector2.h"

class cSplineSegment {
public:
  cSplineSegment() = default;

  // The segment runs from (p0 + 4 p1 + p2) / 6 at u = 0 to (p1 + 4 p2 + p3) / 6
  // at u = 1; neighbouring segments join smoothly.
  void setControlPoints(const Engine::cVector2& p0, const Engine::cVector2& p1, const Engine::cVector2& p2,
                        const Engine::cVector2& p3);
  Engine::cVector2 getPoint(float u) const;

  // Coefficient of u^power, x and y.
  float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float y[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Degrees of a screen vector: 0 to the right, 90 up the screen, -90 down, and
// -180 straight left (the negated zero height picks that side of atan2).
float vectorToAngle(const Engine::cVector2& d);
