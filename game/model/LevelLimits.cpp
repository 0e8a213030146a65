// What a level can hold, and the checked reads of a save's values against it.
#include "game/model/LevelLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"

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
  const int width = getGame() != nullptr ? std::max(1, getGameConfig().CellWidth) : 1;
  const double reach = static_cast<double>(pointLimit()) / width;
  return std::fabs(static_cast<double>(cell.x)) <= reach && std::fabs(static_cast<double>(cell.y)) <= reach;
}

float cLevelLimits::readBounded(Engine::cStream& stream, float limit, const std::string& field) {
  const float value = cSaveStream::readFloat(stream);
  // Written so that a NaN fails too.
  if (!(value >= -limit && value <= limit)) {
    cSaveStream::refuse(stream, field + " of " + std::to_string(value) + " lies outside -" + std::to_string(limit) +
                                    " to " + std::to_string(limit));
  }
  return value;
}

float cLevelLimits::readLength(Engine::cStream& stream, const std::string& field) {
  return readBounded(stream, pointLimit(), field);
}

cPoint cLevelLimits::readCell(Engine::cStream& stream, const std::string& field) {
  const int32_t x = cSaveStream::readInt(stream);
  const cPoint cell(x, cSaveStream::readInt(stream));
  if (!holdsCell(cell)) {
    cSaveStream::refuse(stream, field + " (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) +
                                    ") lies far off the field");
  }
  return cell;
}
