#pragma once
// cLevelLimits: what a level can hold, for values read from outside (a level
// save, a level file). A coordinate (points) lies within -pointLimit() to
// pointLimit(), ten times the field's size beyond its offset; a cell within
// that reach; a time (seconds) within a day. Nothing past them can be seen or
// walked to, and arithmetic on such values overflows. Without a level in play
// the limit is that of a field of a million points.

#include <string>

#include "game/model/Point.h"

namespace Engine {
class cStream;
}

class cLevelLimits {
public:
  static constexpr float kTimeLimit = 86400.0f;

  static float pointLimit();
  static bool holdsCell(const cPoint& cell);

  // A float within -limit to limit (so finite), else cSaveFormatError naming field.
  static float readBounded(Engine::cStream& stream, float limit, const std::string& field);
  // A coordinate or length (points) the level can hold.
  static float readLength(Engine::cStream& stream, const std::string& field);
  // A cell the level can hold; cSaveFormatError naming field and the cell.
  static cPoint readCell(Engine::cStream& stream, const std::string& field);
};
