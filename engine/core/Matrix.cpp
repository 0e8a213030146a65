// cMatrix: products, element-wise arithmetic, axis lengths and the affine inverse.
#include "engine/core/Matrix.h"

#include <cmath>
#include <cstring>

#include "engine/core/FastInvSqrt.h"

namespace Engine {

namespace {

// The squared length of a row's axis part, each sum rounded to float in this order.
float squaredAxisLength(const float* row) {
  const float xy = row[0] * row[0] + row[1] * row[1];
  return xy + row[2] * row[2];
}

} // namespace

cMatrix::cMatrix() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// Copies all 64 bytes unconditionally, so values must point at sixteen readable floats.
cMatrix::cMatrix(const float* values) { std::memcpy(m, values, sizeof m); }

cMatrix cMatrix::identity() { return cMatrix(); }

cMatrix cMatrix::orthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
  cMatrix out;
  // Scale and offset work as a pair. With left 0 and right 800 the scale is 0.0025 and the offset
  // in row 3 is 800 / -800 = -1, so x = 0 lands on -1 and x = 800 on 1. Equal bounds on an axis
  // divide by zero.
  out.m[0][0] = 2.0f / (right - left);
  out.m[1][1] = 2.0f / (top - bottom);
  out.m[2][2] = 1.0f / (zFar - zNear);
  out.m[3][0] = (left + right) / (left - right);
  out.m[3][1] = (top + bottom) / (bottom - top);
  out.m[3][2] = zNear / (zNear - zFar);
  return out;
}

cMatrix cMatrix::scaling(float x, float y, float z) {
  cMatrix out;
  out.m[0][0] = x;
  out.m[1][1] = y;
  out.m[2][2] = z;
  return out;
}

cMatrix cMatrix::translation(float x, float y, float z) {
  cMatrix out;
  out.m[3][0] = x;
  out.m[3][1] = y;
  out.m[3][2] = z;
  return out;
}

cMatrix cMatrix::transposed() const {
  cMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[c][r] = m[r][c];
  return out;
}

void transformPoint(const float* point, float* out, const cMatrix& matrix) {
  // The coordinates are copied first because out may be point: writing out[0] would otherwise
  // change the x that the next two sums read.
  const float x = point[0], y = point[1], z = point[2];
  const auto& m = matrix.m;
  out[0] = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
  out[1] = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
  out[2] = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
}

cMatrix& cMatrix::multiply(const cMatrix& other, cMatrix& out) const {
  // Collected in a local array because out may be either operand; writing straight into it would
  // spoil entries that later sums still read.
  float result[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * other.m[k][j];
      result[i][j] = sum;
    }
  std::memcpy(out.m, result, sizeof result);
  return out;
}

cMatrix cMatrix::operator*(const cMatrix& other) const {
  cMatrix out;
  multiply(other, out);
  return out;
}

// The fourth column is added too: the sum of two affine matrices has 2 in m[3][3]. A blend stays
// affine only when its weights add up to 1.
cMatrix& cMatrix::operator+=(const cMatrix& other) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] += other.m[r][c];
  return *this;
}

cMatrix& cMatrix::operator*=(float factor) {
  for (auto& row : m)
    for (float& value : row) value *= factor;
  return *this;
}

bool cMatrix::operator==(const cMatrix& other) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != other.m[r][c]) return false;
  return true;
}

void cMatrix::setAxes(const float* xAxis, const float* yAxis, const float* zAxis, const float* position) {
  const float* rows[4] = {xAxis, yAxis, zAxis, position};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = rows[r][c];
    m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

void cMatrix::setRotation(const float* axis, float angle) {
  *this = identity();
  const float axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // Written as a negated test so that a NaN length also leaves the identity.
  if (!(axisLength > 0.0f)) return;
  const float half = -angle * 0.5f;
  // Dividing by the axis length here normalises the axis in the same multiplication that applies
  // the sine.
  const float sine = std::sin(half) / axisLength;
  float x = axis[0] * sine;
  float y = axis[1] * sine;
  float z = axis[2] * sine;
  float w = std::cos(half);
  // Rounding leaves the quaternion a little off unit length; the matrix below
  // is a pure rotation only for a unit one.
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  x /= length;
  y /= length;
  z /= length;
  w /= length;
  // For axis (0, 1, 0) and angle pi/2, y is about -0.707 and w about 0.707, so m[0][0] = 0,
  // m[0][2] = -1 and m[2][0] = 1: the point (1, 0, 0) goes to (0, 0, -1).
  m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  m[0][1] = 2.0f * (x * y - z * w);
  m[0][2] = 2.0f * (x * z + y * w);
  m[1][0] = 2.0f * (x * y + z * w);
  m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  m[1][2] = 2.0f * (y * z - x * w);
  m[2][0] = 2.0f * (x * z - y * w);
  m[2][1] = 2.0f * (y * z + x * w);
  m[2][2] = 1.0f - 2.0f * (x * x + y * y);
}

std::array<float, 3> cMatrix::getScale() const {
  std::array<float, 3> scale{};
  for (int r = 0; r < 3; ++r) {
    // q times 1/sqrt(q) is sqrt(q): a row (0, 3, 4) gives q = 25 and a length of about 5.
    const float q = squaredAxisLength(m[r]);
    scale[r] = q * fastInvSqrt(q);  // 0 * (a large finite value) = 0 for a zero row
  }
  return scale;
}

void cMatrix::setScale(const std::array<float, 3>& scale) {
  for (int r = 0; r < 3; ++r) {
    float* row = m[r];
    // A zero row has no direction to stretch, and dividing by its length would fill it with NaNs.
    // A row once scaled to 0 therefore cannot be brought back by a later call.
    if (row[0] == 0.0f && row[1] == 0.0f && row[2] == 0.0f) continue;
    const float q = squaredAxisLength(row);
    // The ratio of wanted to present length: row (0, 3, 4) with scale 10 gives k of about 2 and
    // becomes about (0, 6, 8). A negative scale also reverses the row.
    const float k = scale[r] / (q * fastInvSqrt(q));
    row[0] *= k;
    row[1] *= k;
    row[2] *= k;
  }
}

void cMatrix::invertAffine() {
  const float a00 = m[0][0], a01 = m[0][1], a02 = m[0][2];
  const float a10 = m[1][0], a11 = m[1][1], a12 = m[1][2];
  const float a20 = m[2][0], a21 = m[2][1], a22 = m[2][2];
  // Cofactors; the adjugate is their transpose.
  const float c00 = a11 * a22 - a12 * a21;
  // The operands are swapped so that the cofactor's minus sign is already included; no sign is
  // applied later.
  const float c01 = a12 * a20 - a10 * a22;
  const float c02 = a10 * a21 - a11 * a20;
  const float c10 = a02 * a21 - a01 * a22;
  const float c11 = a00 * a22 - a02 * a20;
  const float c12 = a01 * a20 - a00 * a21;
  const float c20 = a01 * a12 - a02 * a11;
  const float c21 = a02 * a10 - a00 * a12;
  const float c22 = a00 * a11 - a01 * a10;
  const float det = a00 * c00 + a01 * c01 + a02 * c02;  // along the first row

  // Saved because the last loop overwrites row 3 column by column while each column still needs
  // all three old values.
  const float t[3] = {m[3][0], m[3][1], m[3][2]};
  m[0][0] = c00 / det; m[0][1] = c10 / det; m[0][2] = c20 / det; m[0][3] = 0.0f;
  m[1][0] = c01 / det; m[1][1] = c11 / det; m[1][2] = c21 / det; m[1][3] = 0.0f;
  m[2][0] = c02 / det; m[2][1] = c12 / det; m[2][2] = c22 / det; m[2][3] = 0.0f;
  // Must follow the three rows above, since it reads the inverted part. For a scale of 2 and
  // translation (6, 0, 0), m[0][0] is now 0.5 and the new x translation -3: x = 1 went to 8, and 8
  // * 0.5 - 3 returns 1.
  for (int c = 0; c < 3; ++c) m[3][c] = -(t[0] * m[0][c] + t[1] * m[1][c] + t[2] * m[2][c]);
  m[3][3] = 1.0f;
}

} // namespace Engine
