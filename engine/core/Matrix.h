#pragma once
// Engine::cMatrix: a 4x4 float matrix stored row by row and used with row vectors
// (a point p becomes p x M, so the product A x B applies A first). Rows 0 to 2
// hold the axes, row 3 the translation; the fourth column is (0, 0, 0, 1) for
// the affine matrices of meshes and animations.

#include <array>

namespace Engine {

class cMatrix {
public:
  // m[row][column]; the sixteen floats lie row by row, as in the engine's files.
  float m[4][4];

  // The identity.
  cMatrix();
  // From sixteen floats, row by row.
  explicit cMatrix(const float* values);
  cMatrix(const cMatrix& other) = default;
  cMatrix& operator=(const cMatrix& other) = default;

  static cMatrix identity();
  // A left-handed orthographic projection of the box left..right, bottom..top,
  // zNear..zFar onto clip x and y -1..1 and z 0..1 (D3DXMatrixOrthoOffCenterLH).
  // With top < bottom, y points down as in the drawing space.
  static cMatrix orthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
  // diag(x, y, z, 1).
  static cMatrix scaling(float x, float y, float z);
  // The identity with (x, y, z) in the translation row.
  static cMatrix translation(float x, float y, float z);

  // out = this x other, out[i][j] = sum over k of this[i][k] x other[k][j]; out
  // may be this or other. Answers out.
  cMatrix& multiply(const cMatrix& other, cMatrix& out) const;
  cMatrix operator*(const cMatrix& other) const;
  // Rows become columns.
  cMatrix transposed() const;
  // Element by element.
  cMatrix& operator+=(const cMatrix& other);
  cMatrix& operator*=(float factor);
  // Exact comparison of the sixteen floats.
  bool operator==(const cMatrix& other) const;
  bool operator!=(const cMatrix& other) const { return !(*this == other); }

  // Rows 0 to 2 take the three axis vectors with 0 in the fourth column, row 3 the
  // position with 1. Each argument points at three floats.
  void setAxes(const float* xAxis, const float* yAxis, const float* zAxis, const float* position);
  // The rotation by -angle radians about axis (three floats, any non-zero
  // length), with no translation: built from the unit quaternion
  // (unit axis x sin(-angle / 2), cos(-angle / 2)). About (0, 1, 0) the rows are
  // (cos a, 0, sin a), (0, 1, 0), (-sin a, 0, cos a) for a = -angle. A zero
  // axis has no direction: the identity.
  void setRotation(const float* axis, float angle);

  // The lengths of the three axis rows (first three entries of rows 0 to 2), taken
  // through fastInvSqrt and so a little below the true lengths; 0 for a zero row.
  std::array<float, 3> getScale() const;
  // Gives each axis row the length scale[r] (as getScale measures it); a row whose
  // three entries are all 0 stays as it is, and the fourth column is not touched.
  void setScale(const std::array<float, 3>& scale);
  // Inverts an affine matrix in place: the upper 3x3 part becomes its inverse
  // (adjugate over determinant), the fourth column (0, 0, 0, 1) and the translation
  // row minus the old translation carried through the new 3x3 part. A singular
  // matrix gives infinities or NaNs, never an exception.
  void invertAffine();
};

// out = (x, y, z, 1) x matrix without the division by w: the first three
// columns only. point and out point at three floats and may be the same.
void transformPoint(const float* point, float* out, const cMatrix& matrix);

} // namespace Engine
