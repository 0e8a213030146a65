// Direction index of a unit's angle.
#include "game/model/Direction.h"

#include <cmath>

int angleToDirection(float angle, int n) {
  if (n < 1 || !std::isfinite(angle)) return 0;
  // Level files may give any angle; within [-360, 360) this is the plain +360.
  float a = angle;
  if (a < -360.0f || a >= 360.0f) a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  const float step = 360.0f / static_cast<float>(n);
  const float half = step / 2.0f;
  if (a >= 90.0f + half) {
    a = a - (90.0f + half);
  } else {
    a = a - (90.0f + half) + 360.0f;
  }
  const int index = static_cast<int>(std::floor((360.0f - a) / step));
  return index >= n || index < 0 ? 0 : index;
}
