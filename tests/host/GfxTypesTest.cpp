// The vertex layouts of flexible vertex formats: where each part lies and
// which formats the device refuses.
#include "host/GfxTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace host::gfx;

TEST(GfxTypes, LaysOutTheVertexFormatsTheGameDraws) {
  // Offsets and sizes are in bytes, and -1 marks a part the format lacks. For 0x111c: position 12,
  // three weights 12, so indices at 24, normal at 28, texture coordinates at 40, and 48 in all.
  struct Case {
    const char* name;
    uint32_t fvf;
    uint32_t size, weights;
    int32_t blendIndices, normal, diffuse, texCoord;
  };
  const Case cases[] = {
      {"sprite 0x142", 0x142, 24, 0, -1, -1, 12, 16},
      {"mesh with normals and uv 0x112", 0x112, 32, 0, -1, 12, -1, 24},
      {"mesh with uv 0x102", 0x102, 20, 0, -1, -1, -1, 12},
      {"mesh with normals 0x12", 0x12, 24, 0, -1, 12, -1, -1},
      {"skinned mesh 0x111c", 0x111c, 48, 3, 24, 28, -1, 40},
      {"position only", 0x2, 12, 0, -1, -1, -1, -1},
      {"two weights, no indices", FvfXyzB2 | FvfDiffuse, 24, 2, -1, -1, 20, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexLayout l;
    ASSERT_TRUE(vertexLayout(c.fvf, l));
    EXPECT_EQ(l.size, c.size);
    EXPECT_EQ(l.weights, c.weights);
    EXPECT_EQ(l.blendIndices, c.blendIndices);
    EXPECT_EQ(l.normal, c.normal);
    EXPECT_EQ(l.diffuse, c.diffuse);
    EXPECT_EQ(l.texCoord, c.texCoord);
    if (c.texCoord >= 0) {
      EXPECT_EQ(l.texCoordDims, 2u);
    }
  }
}

// Each format breaks one rule. In the last, bits 18 and 19 give the size of the second coordinate
// set, but FvfTex1 declares just one set, so the bit describes nothing and the format is refused
// rather than the bit ignored.
TEST(GfxTypes, RefusesFormatsItCannotDraw) {
  const struct {
    const char* name;
    uint32_t fvf;
  } cases[] = {
      {"nothing", 0},
      {"pre-transformed positions", 0x004 | FvfDiffuse},
      {"no position", FvfDiffuse | FvfTex1},
      {"indices without a beta", FvfXyz | FvfLastBetaUByte4},
      {"unknown bit", FvfXyz | 0x8000},
      {"size bits of a set it does not have", FvfXyz | FvfTex1 | (1u << 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VertexLayout l;
    EXPECT_FALSE(vertexLayout(c.fvf, l));
  }
}

} // namespace
