#pragma once
// Indexed vertex blending done on the CPU, since fixed-function OpenGL 2.1 has
// none: each vertex's position and normal are blended over up to four world
// matrices, p' = sum of w_k (p x M_k), the last weight being 1 minus the
// others, and normals through the inverse transpose of each M_k's upper 3x3
// (as Direct3D transforms normals). The result is in world space.

#include "host/GfxTypes.h"

#include <cstdint>

namespace host {
namespace gfx {

struct BlendSetup {
  // Weights read from each vertex (0..3); weights + 1 matrices are blended.
  uint32_t weights = 0;
  // True: matrix k is the world matrix named by the vertex's bone index k
  // (layout.blendIndices); false: matrix k is world matrix k.
  bool indexed = false;
  const Matrix* matrices = nullptr;   // the world matrices 0..255
  // Matrices at or beyond this index are never read: their weight is skipped
  // (the others keep their weights, nothing is renormalised).
  uint32_t matrixCount = 0;
};

// Blends `count` vertices, the first at `vertices` and the next ones `stride`
// bytes apart, laid out as `layout` says. Writes 3 floats per vertex to
// positions, and to normals when the layout has normals and normals is not
// null. weights is clamped to the layout's weights.
void blendVertices(const uint8_t* vertices, uint32_t stride, const VertexLayout& layout, uint32_t count,
                   const BlendSetup& setup, float* positions, float* normals);

} // namespace gfx
} // namespace host
