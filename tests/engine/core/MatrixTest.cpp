// The 4x4 matrix: row-vector products in the order they apply, element-wise
// arithmetic, axis lengths through the engine's inverse square root and the
// affine inverse.
#include "engine/core/Matrix.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Engine::cMatrix;

cMatrix translation(float x, float y, float z) {
  cMatrix m;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

cMatrix scaling(float x, float y, float z) {
  cMatrix m;
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

// A rotation by angle radians about z, row-vector form: x turns towards y.
cMatrix rotationZ(float angle) {
  cMatrix m;
  m.m[0][0] = std::cos(angle);
  m.m[0][1] = std::sin(angle);
  m.m[1][0] = -std::sin(angle);
  m.m[1][1] = std::cos(angle);
  return m;
}

// The point (x, y, z, 1) carried through m as a row vector.
std::array<float, 3> apply(const cMatrix& m, float x, float y, float z) {
  std::array<float, 3> out{};
  for (int c = 0; c < 3; ++c) out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
  return out;
}

void expectNear(const cMatrix& actual, const cMatrix& expected, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << "," << c;
}

TEST(Matrix, StartsAsTheIdentityAndCopiesAllSixteenFloats) {
  const cMatrix identity;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(identity.m[r][c], r == c ? 1.0f : 0.0f);
  float values[16];
  for (int i = 0; i < 16; ++i) values[i] = float(i) + 0.5f;
  const cMatrix filled(values);
  EXPECT_EQ(filled.m[1][2], 6.5f);  // row by row
  const cMatrix copy(filled);
  EXPECT_EQ(copy, filled);
  EXPECT_NE(copy, identity);
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
  // Move by (1, 0, 0), then scale by 2: the point (1, 1, 1) ends at (4, 2, 2).
  const cMatrix moveThenScale = translation(1, 0, 0) * scaling(2, 2, 2);
  const auto p = apply(moveThenScale, 1, 1, 1);
  EXPECT_EQ(p[0], 4.0f);
  EXPECT_EQ(p[1], 2.0f);
  const auto q = apply(scaling(2, 2, 2) * translation(1, 0, 0), 1, 1, 1);
  EXPECT_EQ(q[0], 3.0f);
}

TEST(Matrix, MultiplyMayWriteOverEitherOperand) {
  const cMatrix a = translation(1, 2, 3) * rotationZ(0.5f);
  const cMatrix b = scaling(2, 3, 4) * translation(-1, 0, 1);
  const cMatrix expected = a * b;
  cMatrix left = a;
  EXPECT_EQ(&left.multiply(b, left), &left);
  EXPECT_EQ(left, expected);
  cMatrix right = b;
  a.multiply(right, right);
  EXPECT_EQ(right, expected);
}

TEST(Matrix, AddsAndScalesElementByElement) {
  cMatrix m = translation(1, 2, 3);
  m += scaling(2, 2, 2);
  EXPECT_EQ(m.m[0][0], 3.0f);
  EXPECT_EQ(m.m[3][3], 2.0f);
  EXPECT_EQ(m.m[3][1], 2.0f);
  m *= 0.5f;
  EXPECT_EQ(m.m[0][0], 1.5f);
  EXPECT_EQ(m.m[3][1], 1.0f);
  EXPECT_EQ(m.m[0][1], 0.0f);
}

TEST(Matrix, SetAxesFillsRowsWithTheirFourthColumn) {
  float values[16];
  for (float& v : values) v = 9.0f;
  cMatrix m(values);
  const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6}, z[3] = {7, 8, 9}, t[3] = {10, 11, 12};
  m.setAxes(x, y, z, t);
  const float expected[4][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], expected[r][c]);
}

TEST(Matrix, SetRotationTurnsByTheNegatedAngleAboutTheAxis) {
  const float a = 0.6f;
  cMatrix yaw;   // the rows a mesh control's yaw takes
  yaw.m[0][0] = std::cos(a);
  yaw.m[0][2] = std::sin(a);
  yaw.m[2][0] = -std::sin(a);
  yaw.m[2][2] = std::cos(a);
  cMatrix pitch;
  pitch.m[1][1] = std::cos(a);
  pitch.m[1][2] = -std::sin(a);
  pitch.m[2][1] = std::sin(a);
  pitch.m[2][2] = std::cos(a);
  struct Case {
    const char* name;
    float axis[3];
    float angle;
    cMatrix expected;
  };
  const Case cases[] = {
      {"about y", {0, 1, 0}, -a, yaw},
      {"about x", {1, 0, 0}, -a, pitch},
      {"about z: x turns towards y", {0, 0, 1}, a, rotationZ(a)},
      {"an axis longer than 1 is normalised", {0, 2.5f, 0}, -a, yaw},
      {"no angle", {0.6f, 0, 0.8f}, 0.0f, cMatrix()},
      {"a zero axis", {0, 0, 0}, 1.0f, cMatrix()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float values[16];
    for (float& v : values) v = 9.0f;   // nothing of the old matrix survives
    cMatrix m(values);
    m.setRotation(c.axis, c.angle);
    expectNear(m, c.expected, 1e-6f);
  }

  // A slanted axis stays where it is and other points keep their length.
  const float axis[3] = {1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f)};
  cMatrix m;
  m.setRotation(axis, 1.2f);
  const std::array<float, 3> onAxis = apply(m, axis[0], axis[1], axis[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(onAxis[i], axis[i], 1e-6f);
  const std::array<float, 3> p = apply(m, 3.0f, 0.0f, 4.0f);
  EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 5.0f, 1e-5f);
  // As a row vector, a point turns the way rotationZ turns x towards y: a
  // third of a turn about (1, 1, 1) carries x onto y.
  m.setRotation(axis, 2.0943951f);
  const std::array<float, 3> x = apply(m, 1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(x[0], 0.0f, 1e-6f);
  EXPECT_NEAR(x[1], 1.0f, 1e-6f);
  EXPECT_NEAR(x[2], 0.0f, 1e-6f);
}

TEST(Matrix, ScaleIsTheAxisLengthsSlightlyBelow) {
  const cMatrix m = scaling(1, 2, 0) * rotationZ(0.3f);
  const std::array<float, 3> s = m.getScale();
  EXPECT_EQ(s[0], 1.0f);  // exact for unit length
  EXPECT_LE(s[1], 2.0f);
  EXPECT_NEAR(s[1], 2.0f, 2e-4f);
  EXPECT_EQ(s[2], 0.0f);  // a zero row measures 0, not NaN
}

TEST(Matrix, SetScaleKeepsDirectionsAndLeavesZeroRowsAndTheFourthColumn) {
  cMatrix m = scaling(3, 1, 1) * rotationZ(0.7f);
  m.m[2][0] = m.m[2][1] = m.m[2][2] = 0.0f;
  m.m[0][3] = 0.25f;  // not an axis entry: untouched
  const cMatrix before = m;
  m.setScale({5.0f, 0.5f, 7.0f});
  const std::array<float, 3> s = m.getScale();
  EXPECT_NEAR(s[0], 5.0f, 1e-3f);
  EXPECT_NEAR(s[1], 0.5f, 1e-4f);
  EXPECT_EQ(m.m[2][0], 0.0f);
  EXPECT_EQ(m.m[2][2], 0.0f);
  EXPECT_EQ(m.m[0][3], 0.25f);
  // Same direction: the ratio of the entries is kept.
  EXPECT_NEAR(m.m[0][1] / m.m[0][0], before.m[0][1] / before.m[0][0], 1e-5f);
  EXPECT_GT(m.m[0][0] * before.m[0][0], 0.0f);
}

TEST(Matrix, AffineInverseUndoesScaleRotationAndTranslation) {
  const cMatrix m = scaling(2, 3, 0.5f) * rotationZ(1.1f) * translation(4, -5, 6);
  cMatrix inverse = m;
  inverse.m[0][3] = 3.0f;  // whatever the fourth column held, it becomes (0, 0, 0, 1)
  inverse.invertAffine();
  EXPECT_EQ(inverse.m[0][3], 0.0f);
  EXPECT_EQ(inverse.m[3][3], 1.0f);
  expectNear(m * inverse, cMatrix(), 1e-5f);
  expectNear(inverse * m, cMatrix(), 1e-5f);
  cMatrix move = translation(1, 2, 3);
  move.invertAffine();
  EXPECT_EQ(move, translation(-1, -2, -3));
}

TEST(Matrix, SingularInverseGivesNoFiniteValuesInsteadOfThrowing) {
  cMatrix flat = scaling(1, 1, 0);
  flat.invertAffine();
  EXPECT_FALSE(std::isfinite(flat.m[0][0]) && std::isfinite(flat.m[2][2]));
}

} // namespace

namespace {

TEST(Matrix, OrthoOffCenterMatchesHandComputedEntries) {
  // The 800 x 600 window with y down, depth -8000..8000:
  // 2/800, 2/(0-600), 1/16000, and the last row (-1, 1, 0.5, 1).
  const cMatrix p = cMatrix::orthoOffCenterLH(0.0f, 800.0f, 600.0f, 0.0f, -8000.0f, 8000.0f);
  const float expected[16] = {0.0025f, 0, 0, 0,  0, -1.0f / 300.0f, 0, 0,
                              0, 0, 1.0f / 16000.0f, 0,  -1.0f, 1.0f, 0.5f, 1.0f};
  expectNear(p, cMatrix(expected), 1e-7f);

  struct Case {
    const char* name;
    float x, y, z;
    float clipX, clipY, clipZ;
  };
  const Case cases[] = {
      {"top-left corner", 0, 0, 0, -1, 1, 0.5f},
      {"bottom-right corner", 800, 600, 0, 1, -1, 0.5f},
      {"centre, nearest depth", 400, 300, -8000, 0, 0, 0},
      {"farthest depth", 200, 150, 8000, -0.5f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<float, 3> clip = apply(p, c.x, c.y, c.z);
    EXPECT_NEAR(clip[0], c.clipX, 1e-6f);
    EXPECT_NEAR(clip[1], c.clipY, 1e-6f);
    EXPECT_NEAR(clip[2], c.clipZ, 1e-6f);
  }
}

TEST(Matrix, ScalingThenTranslationMapsTheDrawingSpaceOntoTheFitArea) {
  // 800 x 600 onto 1280 x 960 at (0, 32) of a 1280 x 1024 desktop.
  const cMatrix screen = cMatrix::scaling(1.6f, 1.6f, 1.0f) * cMatrix::translation(0.0f, 32.0f, 0.0f);
  float out[3];
  const float corner[3] = {800.0f, 600.0f, 5.0f};
  Engine::transformPoint(corner, out, screen);
  EXPECT_FLOAT_EQ(out[0], 1280.0f);
  EXPECT_FLOAT_EQ(out[1], 992.0f);
  EXPECT_FLOAT_EQ(out[2], 5.0f);
}

TEST(Matrix, TransformPointIgnoresTheFourthColumnAndMayWriteOverItsInput) {
  float values[16] = {1, 2, 3, 9,  4, 5, 6, 9,  7, 8, 9, 9,  10, 11, 12, 9};
  float p[3] = {1.0f, -1.0f, 2.0f};
  Engine::transformPoint(p, p, cMatrix(values));
  // (1 - 4 + 14 + 10, 2 - 5 + 16 + 11, 3 - 6 + 18 + 12): no division by w (which would be 9 * 3).
  EXPECT_FLOAT_EQ(p[0], 21.0f);
  EXPECT_FLOAT_EQ(p[1], 24.0f);
  EXPECT_FLOAT_EQ(p[2], 27.0f);
}

TEST(Matrix, TransposeSwapsRowsAndColumns) {
  float values[16];
  for (int i = 0; i < 16; ++i) values[i] = float(i);
  const cMatrix t = cMatrix(values).transposed();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], float(c * 4 + r)) << r << "," << c;
  EXPECT_EQ(t.transposed(), cMatrix(values));
}

} // namespace
