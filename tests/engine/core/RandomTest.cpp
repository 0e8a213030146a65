// The engine's 15-bit generator and randomInRange over it.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

class RandomTest : public ::testing::Test {
protected:
  void SetUp() override { Engine::seedRandom(1); }
  void TearDown() override { Engine::seedRandom(1); }
};

TEST_F(RandomTest, SequenceMatchesTheClassicGenerator) {
  // The first values of the classic 214013/2531011 generator from seed 1.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(Engine::nextRandom(), value);
}

TEST_F(RandomTest, ValuesStayWithinFifteenBits) {
  Engine::seedRandom(0xDEADBEEF);
  int highest = 0;
  for (int i = 0; i < 100000; ++i) {
    const int r = Engine::nextRandom();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    highest = std::max(highest, r);
  }
  EXPECT_GT(highest, 32000);
}

TEST_F(RandomTest, RangeFollowsTheGeneratorExactly) {
  // 41 * 10 / 32768 = 0; 18467 * 10 / 32768 = 5; 6334 * 10 / 32768 = 1.
  EXPECT_EQ(Engine::randomInRange(0, 10), 0);
  EXPECT_EQ(Engine::randomInRange(0, 10), 5);
  EXPECT_EQ(Engine::randomInRange(100, 110), 101);
  // A positive seed restarts the sequence; the full range gives r itself.
  EXPECT_EQ(Engine::randomInRange(0, 32768, 1), 41);
  EXPECT_EQ(Engine::randomInRange(0, 32768, 0), 18467);
}

TEST_F(RandomTest, RangeNeverReachesMax) {
  const struct {
    int min;
    int max;
  } cases[] = {{0, 10}, {-10, -5}, {-3, 3}, {0, 1}, {INT_MIN, INT_MAX}, {1000000, 1000000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    Engine::seedRandom(7);
    bool sawMin = false;
    for (int i = 0; i < 40000; ++i) {
      const int v = Engine::randomInRange(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      sawMin |= v == c.min;
    }
    if (c.max - static_cast<long long>(c.min) <= 10) {
      EXPECT_TRUE(sawMin);
    }
  }
}

TEST_F(RandomTest, EqualBoundsGiveMinAndReversedBoundsStayBetween) {
  EXPECT_EQ(Engine::randomInRange(5, 5), 5);
  EXPECT_EQ(Engine::randomInRange(-7, -7, 3), -7);
  for (int i = 0; i < 1000; ++i) {
    const int v = Engine::randomInRange(10, 0);
    ASSERT_LE(v, 10);
    ASSERT_GT(v, 0);
  }
}

TEST_F(RandomTest, FloatRangeSpansBothBoundsOverTheSameGenerator) {
  // r / 32767: the generator's 41 and 18467 from seed 1, then its top and bottom.
  EXPECT_EQ(Engine::randomFloat(0.0f, 32767.0f), 41.0f);
  EXPECT_FLOAT_EQ(Engine::randomFloat(1.0f, 2.0f), 1.0f + 18467.0f / 32767.0f);
  EXPECT_EQ(Engine::randomFloat(-2.0f, 6.0f, 1), -2.0f + 41.0f * 8.0f / 32767.0f);
  // A zero span gives exactly min, and still takes its value from the sequence.
  Engine::seedRandom(1);
  EXPECT_EQ(Engine::randomFloat(0.25f, 0.25f), 0.25f);
  EXPECT_EQ(Engine::nextRandom(), 18467);
  float lowest = 1.0f;
  float highest = 0.0f;
  Engine::seedRandom(11);
  for (int i = 0; i < 200000; ++i) {
    const float v = Engine::randomFloat(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(lowest, 0.0f);
  EXPECT_EQ(highest, 1.0f);
  // Any other span of a seeded sequence stays between its ends, both included.
  Engine::seedRandom(7);
  EXPECT_EQ(Engine::randomFloat(3.5f, 3.5f), 3.5f);
  for (int i = 0; i < 100000; ++i) {
    const float v = Engine::randomFloat(2.0f, 5.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 5.0f);
  }
}

} // namespace
