// Sprite quads for tests; see SpriteQuads.h.
#include "support/SpriteQuads.h"

#include <gtest/gtest.h>

namespace test {

// Fills and checks sprite corners row by row, top pair then bottom pair, with y growing downward.
// The checks use EXPECT_FLOAT_EQ, so one mismatch does not stop the remaining values from being
// compared.
Engine::cSprite quad(float x, float y, float w, float h, uint32_t color, uint32_t grid) {
  Engine::cSprite s;
  s.corner[0] = {x, y, color};
  s.corner[1] = {x + w, y, color};
  s.corner[2] = {x, y + h, color};
  // For quad(10, 20, 30, 40) this corner is (40, 60).
  s.corner[3] = {x + w, y + h, color};
  s.grid = grid;
  return s;
}

void expectBox(const Engine::cSprite& s, const SpriteBox& b) {
  EXPECT_FLOAT_EQ(s.corner[0].x, b.left);
  EXPECT_FLOAT_EQ(s.corner[0].y, b.top);
  EXPECT_FLOAT_EQ(s.corner[1].x, b.right);
  EXPECT_FLOAT_EQ(s.corner[1].y, b.top);
  EXPECT_FLOAT_EQ(s.corner[2].x, b.left);
  EXPECT_FLOAT_EQ(s.corner[2].y, b.bottom);
  EXPECT_FLOAT_EQ(s.corner[3].x, b.right);
  EXPECT_FLOAT_EQ(s.corner[3].y, b.bottom);
}

void expectUv(const Engine::cSprite& s, const SpriteBox& uv) {
  EXPECT_FLOAT_EQ(s.uStart, uv.left);
  EXPECT_FLOAT_EQ(s.vStart, uv.top);
  EXPECT_FLOAT_EQ(s.uEnd, uv.right);
  EXPECT_FLOAT_EQ(s.vEnd, uv.bottom);
}

} // namespace test
