#pragma once
// Engine::cVector2: a point, size or offset on the virtual screen, two floats x then y.
// All arithmetic is single precision; equality is exact (no tolerance, NaN is unequal).

namespace Engine {

class cVector2 {
public:
  float x = 0.0f;
  float y = 0.0f;

  cVector2() = default;
  cVector2(float x, float y) : x(x), y(y) {}
  // Integer coordinates (cells, pixel counts) converted to float.
  cVector2(int x, int y) : x(static_cast<float>(x)), y(static_cast<float>(y)) {}

  // Adds in place; returns a copy of the result, not a reference.
  cVector2 operator+=(const cVector2& other);

  cVector2 operator+(const cVector2& other) const { return cVector2(x + other.x, y + other.y); }
  cVector2 operator-(const cVector2& other) const { return cVector2(x - other.x, y - other.y); }
  cVector2 operator*(float scale) const { return cVector2(x * scale, y * scale); }
  // Multiplies by the single-precision reciprocal of divisor, computed once; the
  // result may differ in the last bit from dividing each component.
  cVector2 operator/(float divisor) const;
  bool operator==(const cVector2& other) const { return x == other.x && y == other.y; }

  float length() const;
  float lengthSquared() const { return x * x + y * y; }
  // Scales the vector to length r, keeping its direction; a zero vector stays zero.
  void setLength(float r);
};

} // namespace Engine
