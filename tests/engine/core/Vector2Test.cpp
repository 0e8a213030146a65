// Engine::cVector2 arithmetic, single precision throughout.
#include "engine/core/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

using Engine::cVector2;

TEST(Vector2, ConstructsFromFloatsAndInts) {
  // The default constructor sets both components to zero.
  EXPECT_EQ(cVector2(), cVector2(0.0f, 0.0f));
  const cVector2 fromInts(3, -4);
  EXPECT_EQ(fromInts.x, 3.0f);
  EXPECT_EQ(fromInts.y, -4.0f);
  const cVector2 copy(fromInts);
  EXPECT_EQ(copy, fromInts);
}

TEST(Vector2, ArithmeticIsComponentWise) {
  const cVector2 a(1.5f, -2.0f);
  const cVector2 b(0.25f, 4.0f);
  EXPECT_EQ(a + b, cVector2(1.75f, 2.0f));
  EXPECT_EQ(a - b, cVector2(1.25f, -6.0f));
  EXPECT_EQ(a * 2.0f, cVector2(3.0f, -4.0f));
  cVector2 c = a;
  // The operator changes c itself, but what it returns is a separate value.
  const cVector2 sum = (c += b);
  EXPECT_EQ(c, cVector2(1.75f, 2.0f));
  EXPECT_EQ(sum, c);
  static_assert(std::is_same<decltype(c += b), cVector2>::value, "+= returns a copy, not a reference");
}

TEST(Vector2, DivisionMultipliesByTheReciprocal) {
  // 9 / 10 and 9 * (1 / 10) differ in the last bit in single precision.
  const float reciprocal = 1.0f / 10.0f;
  const cVector2 q = cVector2(9.0f, 13.0f) / 10.0f;
  EXPECT_EQ(q.x, 9.0f * reciprocal);
  EXPECT_EQ(q.y, 13.0f * reciprocal);
  // Guards the test itself: were both ways to round alike for 9 and 10, the checks above could not
  // tell them apart.
  EXPECT_NE(q.x, 9.0f / 10.0f);
}

TEST(Vector2, LengthIsInSinglePrecision) {
  EXPECT_EQ(cVector2(3.0f, 4.0f).length(), 5.0f);
  EXPECT_EQ(cVector2(3.0f, 4.0f).lengthSquared(), 25.0f);
  // With a float argument std::sqrt works in float, so exact equality is expected.
  EXPECT_EQ(cVector2(1.0f, 1.0f).length(), std::sqrt(2.0f));
  EXPECT_EQ(cVector2().length(), 0.0f);
}

TEST(Vector2, SetLengthKeepsTheDirectionAndLeavesZeroAlone) {
  const struct {
    cVector2 start;
    float length;
    cVector2 expected;
  } cases[] = {{{3.0f, 4.0f}, 10.0f, {6.0f, 8.0f}},
               {{-6.0f, 8.0f}, 5.0f, {-3.0f, 4.0f}},
               {{2.0f, 0.0f}, 0.0f, {0.0f, 0.0f}},
               {{0.0f, 0.0f}, 7.0f, {0.0f, 0.0f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // A vector is scaled by new length over old: (3, 4) has length 5, so length 10 doubles it to
    // (6, 8). The zero vector has no direction, and dividing by its length would give NaN, so it
    // stays zero.
    cVector2 v = c.start;
    v.setLength(c.length);
    // The scaling may round, hence a comparison with a small tolerance.
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
  }
}

TEST(Vector2, EqualityIsExact) {
  EXPECT_EQ(cVector2(0.0f, -0.0f), cVector2(-0.0f, 0.0f));
  // There is no tolerance: the next float after 2 already counts as different.
  EXPECT_FALSE(cVector2(1.0f, 2.0f) == cVector2(1.0f, std::nextafter(2.0f, 3.0f)));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN is unequal even to itself, so such a vector never equals its own copy.
  EXPECT_FALSE(cVector2(nan, 0.0f) == cVector2(nan, 0.0f));
}

} // namespace
