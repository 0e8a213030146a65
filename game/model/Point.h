#pragma once
// cPoint: a pair of 32-bit integers, x then y: a cell of the field ((0, 0) the
// top-left cell, (-1, -1) no cell) or any integer pair that a level file gives.

#include <cstdint>

#include "engine/core/Vector2.h"

class cPoint {
public:
  int32_t x = 0;
  int32_t y = 0;

  cPoint() = default;
  cPoint(int32_t x, int32_t y) : x(x), y(y) {}

  cPoint operator+(const cPoint& other) const { return cPoint(x + other.x, y + other.y); }
  bool operator==(const cPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const cPoint& other) const { return !(*this == other); }
  // The same coordinates as floats.
  operator Engine::cVector2() const { return Engine::cVector2(x, y); }
};
