#pragma once
// Axis-aligned sprite quads for tests: building one from a position and size,
// and checking an unturned quad's four corners and its texture range.

#include <cstdint>

#include "engine/ui/Sprite.h"

namespace test {

// Edges of an axis-aligned rectangle: points for corners, texture coordinates
// for a texture range.
struct SpriteBox {
  float left, top, right, bottom;
};

// A w x h quad with its top-left corner at (x, y), all corners of one
// 0xAARRGGBB colour, subdivided grid x grid.
Engine::cSprite quad(float x, float y, float w, float h, uint32_t color = 0xFFFFFFFFu, uint32_t grid = 1);

// The corners lie on the box: top-left, top-right, bottom-left, bottom-right.
void expectBox(const Engine::cSprite& s, const SpriteBox& b);
// The texture range is uv: (uStart, vStart) - (uEnd, vEnd).
void expectUv(const Engine::cSprite& s, const SpriteBox& uv);

} // namespace test
