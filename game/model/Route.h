#pragma once
// cRoute: how a unit is approached: the arrival point (an offset from the unit's
// screen position) and the way points after it, each a position offset and an
// angle in degrees. Save form (little-endian): point as two float32, int32 count
// of way points, then per way point x, y and angle as float32.

#include <vector>

#include "engine/core/Vector2.h"

namespace Engine {
class cStream;
}

class cRoute {
public:
  struct WayPoint {
    Engine::cVector2 position;
    float angle = 0.0f;
  };

  void save(Engine::cStream& stream) const;
  // Replaces this route with the one read; throws cSaveFormatError for bytes cut
  // short or a way-point count the bytes left cannot hold, changing nothing.
  void load(Engine::cStream& stream);

  Engine::cVector2 point;
  std::vector<WayPoint> wayPoints;
};
