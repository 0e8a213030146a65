// CPU vertex blending against hand-computed values: weights with the implied
// last one, bone indices, normals through the inverse transpose, and bone
// indices beyond the matrices set up skipped.
#include "host/VertexBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace host::gfx;

Matrix translate(float x, float y, float z) {
  Matrix m = Matrix::identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

Matrix scale(float x, float y, float z) {
  Matrix m = Matrix::identity();
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

// One vertex of the skinned mesh format (FVF 0x111c, 48 bytes).
struct SkinVertex {
  float x, y, z;
  float w0, w1, w2;
  uint8_t bones[4];
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(SkinVertex) == 48, "the skinned vertex is 48 bytes");

struct Rig {
  Rig() {
    EXPECT_TRUE(vertexLayout(0x111c, layout));
    matrices[1] = translate(10, 0, 0);
    matrices[2] = translate(0, 20, 0);
    matrices[3] = scale(2, 2, 2);
    matrices[4] = Matrix::identity();
  }
  VertexLayout layout;
  std::vector<Matrix> matrices = std::vector<Matrix>(kWorldMatrixCount, scale(100, 100, 100));
};

TEST(VertexBlend, BlendsPositionsOverIndexedMatricesWithTheImpliedLastWeight) {
  Rig rig;
  const SkinVertex v = {1, 1, 1, 0.25f, 0.5f, 0.0f, {1, 2, 3, 4}, 0, 0, 1, 0, 0};
  struct Case {
    const char* name;
    uint32_t weights;
    bool indexed;
    uint32_t matrixCount;
    float x, y, z;
  };
  const Case cases[] = {
      // 0.25 (11,1,1) + 0.5 (1,21,1) + 0 (2,2,2) + 0.25 (1,1,1)
      {"three weights, indexed", 3, true, 256, 3.5f, 11.0f, 1.0f},
      // bones 2, 3 and 4 are not set up: only 0.25 (11,1,1) remains
      {"bones beyond the count skipped", 3, true, 2, 2.75f, 0.25f, 0.25f},
      // one weight: 0.25 M1 + 0.75 M2
      {"one weight", 1, true, 256, 0.25f * 11 + 0.75f * 1, 0.25f * 1 + 0.75f * 21, 1.0f},
      // not indexed: matrices 0..3: 0.25 (100,100,100) + 0.5 (11,1,1) + 0 (1,21,1) + 0.25 (2,2,2)
      {"not indexed", 3, false, 256, 31.0f, 26.0f, 26.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlendSetup setup;
    setup.weights = c.weights;
    setup.indexed = c.indexed;
    setup.matrices = rig.matrices.data();
    setup.matrixCount = c.matrixCount;
    float p[3], n[3];
    blendVertices(reinterpret_cast<const uint8_t*>(&v), sizeof v, rig.layout, 1, setup, p, n);
    EXPECT_NEAR(p[0], c.x, 1e-4);
    EXPECT_NEAR(p[1], c.y, 1e-4);
    EXPECT_NEAR(p[2], c.z, 1e-4);
  }
}

TEST(VertexBlend, NormalsGoThroughTheInverseTranspose) {
  Rig rig;
  rig.matrices[7] = scale(2, 1, 1) * translate(5, 5, 5);
  const float s = 1.0f / std::sqrt(2.0f);
  const SkinVertex v = {0, 0, 0, 1.0f, 0, 0, {7, 0, 0, 0}, s, s, 0, 0, 0};
  BlendSetup setup;
  setup.weights = 3;
  setup.indexed = true;
  setup.matrices = rig.matrices.data();
  setup.matrixCount = 256;
  float p[3], n[3];
  blendVertices(reinterpret_cast<const uint8_t*>(&v), sizeof v, rig.layout, 1, setup, p, n);
  // A surface stretched along x tilts its normal towards y: (0.5, 1, 0) / sqrt 2.
  EXPECT_NEAR(n[0], 0.5f * s, 1e-5);
  EXPECT_NEAR(n[1], s, 1e-5);
  EXPECT_NEAR(n[2], 0.0f, 1e-6);
  EXPECT_NEAR(p[0], 5.0f, 1e-5);   // translation moves the position only
}

TEST(VertexBlend, WalksVerticesByTheirStride) {
  Rig rig;
  std::vector<SkinVertex> vertices(3, SkinVertex{0, 0, 0, 1, 0, 0, {1, 0, 0, 0}, 0, 0, 1, 0, 0});
  vertices[1].x = 1;
  vertices[2].bones[0] = 2;
  BlendSetup setup;
  setup.weights = 3;
  setup.indexed = true;
  setup.matrices = rig.matrices.data();
  setup.matrixCount = 256;
  float p[9], n[9];
  blendVertices(reinterpret_cast<const uint8_t*>(vertices.data()), sizeof(SkinVertex), rig.layout, 3, setup, p, n);
  const float expected[9] = {10, 0, 0, 11, 0, 0, 0, 20, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(p[i], expected[i], 1e-5) << i;
}

} // namespace
