// What a level can hold, and the checked reads of a save's values against it.
#include "game/model/LevelLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"

namespace {

// Empty when value lies within -limit to limit; else why not, naming it. Written
// so that a NaN fails too.
std::string outsideRange(float value, float limit, const std::string& name) {
  // Both ends count as inside: with a limit of 100, the values 100 and -100 pass and 100.5 gets a
  // text.
  if (value >= -limit && value <= limit) return std::string();
  return name + " of " + std::to_string(value) + " lies outside -" + std::to_string(limit) + " to " +
         std::to_string(limit);
}

std::string outsideField(const cPoint& cell, const std::string& name) {
  if (cLevelLimits::holdsCell(cell)) return std::string();
  return name + " (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ") lies far off the field";
}

// Time and angle have fixed limits. The rest use pointLimit(), asked anew each time because it
// depends on the current game and its map.
float limitOfBound(cLevelLimits::Bound bound) {
  switch (bound) {
    case cLevelLimits::Bound::Time:
      return cLevelLimits::kTimeLimit;
    case cLevelLimits::Bound::Angle:
      return cLevelLimits::kAngleLimit;
    default:
      return cLevelLimits::pointLimit();
  }
}

} // namespace

// The one table that ties a field to its kind of bound and to its names in messages. A new Field
// needs a row here, or limitOf throws when it is looked up. The table is static, so the references
// limitOf hands out stay valid.
const std::vector<cLevelLimits::FieldLimit>& cLevelLimits::fieldLimits() {
  static const std::vector<FieldLimit> limits = {
      {Field::Position, Bound::Length, "a position", "Position"},
      {Field::Angle, Bound::Angle, "an angle", "Angle"},
      {Field::UnitCell, Bound::Cell, "a unit's cell", "the cell of its Position"},
      {Field::ProductionOffset, Bound::Length, "a production offset", "ProductionOffset"},
      {Field::FallingDelay, Bound::Time, "a falling delay", "FallingDelay"},
      {Field::BaseExitPoint, Bound::Length, "the base exit point", "the exit point its CameOffsetPoints give"},
      {Field::CheatPoint, Bound::Cell, "a cheat point", "CheatPoints Pos"},
  };
  return limits;
}

const cLevelLimits::FieldLimit& cLevelLimits::limitOf(Field field) {
  for (const FieldLimit& limit : fieldLimits()) {
    if (limit.field == field) return limit;
  }
  throw std::logic_error("cLevelLimits: a field without a limit");
}

std::string cLevelLimits::whyOutside(Field field, float value, const std::string& name) {
  return outsideRange(value, limitOfBound(limitOf(field).bound), name);
}

std::string cLevelLimits::whyOutside(Field field, const Engine::cVector2& value, const std::string& name) {
  // The y part is checked only when x passes, so the text names the first bad value.
  const std::string why = whyOutside(field, value.x, name);
  return why.empty() ? whyOutside(field, value.y, name) : why;
}

// The field is ignored: cells share one reach, whichever field they come from.
std::string cLevelLimits::whyOutside(Field, const cPoint& cell, const std::string& name) {
  return outsideField(cell, name);
}

float cLevelLimits::read(Engine::cStream& stream, Field field) {
  const FieldLimit& limit = limitOf(field);
  return readBounded(stream, limitOfBound(limit.bound), limit.saveName);
}

Engine::cVector2 cLevelLimits::readVector(Engine::cStream& stream, Field field) {
  // x is read in its own statement because C++ does not fix the order in which arguments are
  // evaluated; two reads inside one call could swap x and y.
  const float x = read(stream, field);
  return Engine::cVector2(x, read(stream, field));
}

cPoint cLevelLimits::readCell(Engine::cStream& stream, Field field) { return readCell(stream, limitOf(field).saveName); }

// The largest coordinate accepted, scaled to the map: ten times its longer side plus the larger
// field offset. A 20 by 15 map with cells 64 wide and an offset of (100, 50) gives 10 * 1280 + 100
// = 12900. Without a game there is no map to measure, so a fixed limit serves.
float cLevelLimits::pointLimit() {
  constexpr float kNoField = 1.0e6f;
  // Far beyond any field, still far from where float arithmetic overflows.
  constexpr float kCap = 1.0e7f;
  const Game* game = getGame();
  if (game == nullptr) return kNoField;
  const GameConfig& config = getGameConfig();
  const double side = static_cast<double>(std::max({config.MapSize.x, config.MapSize.y, 1})) * config.CellWidth;
  const Engine::cVector2& offset = game->getFieldOffset();
  const double limit = 10.0 * side + std::max(std::fabs(offset.x), std::fabs(offset.y));
  return limit < kCap ? static_cast<float>(limit) : kCap;  // a NaN offset too
}

bool cLevelLimits::holdsCell(const cPoint& cell) {
  // At least 1, so the division below cannot be by zero.
  const int width = getGame() != nullptr ? std::max(1, getGameConfig().CellWidth) : 1;
  // Turns the length limit into cells: 12900 with cells 64 wide gives about 201.6, so cell 201 is
  // held and 202 is not.
  const double reach = static_cast<double>(pointLimit()) / width;
  // Widened to double before taking the absolute value, since the lowest int has no positive
  // counterpart.
  return std::fabs(static_cast<double>(cell.x)) <= reach && std::fabs(static_cast<double>(cell.y)) <= reach;
}

float cLevelLimits::readBounded(Engine::cStream& stream, float limit, const std::string& field) {
  const float value = cSaveStream::readFloat(stream);
  const std::string why = outsideRange(value, limit, field);
  if (!why.empty()) cSaveStream::refuse(stream, why);
  return value;
}

// For lengths that have no row in the table: the caller supplies the name used in the message.
float cLevelLimits::readLength(Engine::cStream& stream, const std::string& field) {
  return readBounded(stream, pointLimit(), field);
}

cPoint cLevelLimits::readCell(Engine::cStream& stream, const std::string& field) {
  // Read before the constructor call below, to keep the stream order x, then y.
  const int32_t x = cSaveStream::readInt(stream);
  const cPoint cell(x, cSaveStream::readInt(stream));
  const std::string why = outsideField(cell, field);
  if (!why.empty()) cSaveStream::refuse(stream, why);
  return cell;
}
