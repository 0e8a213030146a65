#pragma once
// cLevelLimits: what a level can hold, for values read from outside (a level
// save, a level file). A coordinate (points) lies within -pointLimit() to
// pointLimit(), ten times the field's size beyond its offset; a cell within
// that reach; a time (seconds) within a day; an angle within a turn. Nothing past them can be seen or
// walked to, and arithmetic on such values overflows. Without a level in play
// the limit is that of a field of a million points.

#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "game/model/Point.h"

namespace Engine {
class cStream;
}

class cLevelLimits {
public:
  static constexpr float kTimeLimit = 86400.0f;
  // A facing, in degrees: one whole turn either way. The views turn it into an
  // int to pick their look, which a larger float would overflow.
  static constexpr float kAngleLimit = 360.0f;

  // The values of a level save that the level's own data sets. Each is held to
  // one limit by both readers: the save reader refuses a save beyond it, and the
  // loader of the level data refuses data that would put a value beyond it into
  // the level (no save of that level could be read back). Values only play makes
  // (heights, cell offsets, the items' fields) are bounded by the save reader alone.
  enum class Field { Position, Angle, UnitCell, ProductionOffset, FallingDelay, BaseExitPoint, CheatPoint };
  enum class Bound { Length, Angle, Time, Cell };
  struct FieldLimit {
    Field field;
    Bound bound;
    const char* saveName;   // how a refused save names it
    const char* levelName;  // the level data that sets it, as a refused level names it
  };
  static const std::vector<FieldLimit>& fieldLimits();
  static const FieldLimit& limitOf(Field field);

  // Empty when the value lies within the field's limit; else why not, naming it.
  static std::string whyOutside(Field field, float value, const std::string& name);
  static std::string whyOutside(Field field, const Engine::cVector2& value, const std::string& name);
  static std::string whyOutside(Field field, const cPoint& cell, const std::string& name);
  // The same, naming the field as the level data does, after prefix.
  template <class Value>
  static std::string whyLevelOutside(Field field, const Value& value, const std::string& prefix = std::string()) {
    return whyOutside(field, value, prefix + limitOf(field).levelName);
  }
  // The save reader's reads of the fields: cSaveFormatError naming the field.
  static float read(Engine::cStream& stream, Field field);
  static Engine::cVector2 readVector(Engine::cStream& stream, Field field);
  static cPoint readCell(Engine::cStream& stream, Field field);

  static float pointLimit();
  static bool holdsCell(const cPoint& cell);

  // A float within -limit to limit (so finite), else cSaveFormatError naming field.
  static float readBounded(Engine::cStream& stream, float limit, const std::string& field);
  // A coordinate or length (points) the level can hold.
  static float readLength(Engine::cStream& stream, const std::string& field);
  // A cell the level can hold; cSaveFormatError naming field and the cell.
  static cPoint readCell(Engine::cStream& stream, const std::string& field);
};
