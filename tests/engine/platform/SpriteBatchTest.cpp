// The sprite batch on CPU memory: tessellation (positions, pixel mapping,
// colours, texture coordinates, grids), merging by texture, render flags and
// shader constants, mesh and particle batches, and the storage limits:
// growing, dropping when it cannot grow, and 16-bit index ranges.
#include "engine/platform/SpriteBatch.h"

#include "engine/ui/MeshRecord.h"
#include "engine/ui/ParticleRecord.h"
#include "engine/ui/Sprite.h"
#include "host/FakeWindow.h"
#include "host/RecordingDevice.h"
#include "support/SpriteQuads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Engine::cBatch;
using Engine::cSprite;
using Engine::cSpriteBatch;
using test::quad;

struct Vertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

// Vector storage with a guard zone past the end that must stay untouched.
struct Memory {
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xCD;

  explicit Memory(uint32_t sprites) { resize(4 * sprites, 6 * sprites); }

  void resize(uint32_t vertices, uint32_t indices) {
    std::vector<uint8_t> v(size_t(vertices) * 24 + kGuard, kGuardByte);
    std::vector<uint16_t> i(size_t(indices) + kGuard, 0xCDCD);
    if (!vertexBytes.empty())
      std::memcpy(v.data(), vertexBytes.data(), size_t(std::min(vertexCapacity, vertices)) * 24);
    if (!indexWords.empty())
      std::memcpy(i.data(), indexWords.data(), size_t(std::min(indexCapacity, indices)) * 2);
    vertexBytes.swap(v);
    indexWords.swap(i);
    vertexCapacity = vertices;
    indexCapacity = indices;
  }

  cSpriteBatch::Storage storage() {
    return cSpriteBatch::Storage{vertexBytes.data(), vertexCapacity, indexWords.data(), indexCapacity};
  }

  cSpriteBatch::GrowStorage grower() {
    return [this](uint32_t vertices, uint32_t indices, cSpriteBatch::Storage& s) {
      ++grows;
      if (!allowGrow) return false;
      resize(vertices, indices);
      s = storage();
      return true;
    };
  }

  bool guardsIntact() const {
    for (size_t k = 0; k < kGuard; ++k)
      if (vertexBytes[size_t(vertexCapacity) * 24 + k] != kGuardByte || indexWords[indexCapacity + k] != 0xCDCD)
        return false;
    return true;
  }

  Vertex vertex(uint32_t n) const {
    Vertex v;
    std::memcpy(&v, vertexBytes.data() + size_t(n) * 24, sizeof v);
    return v;
  }

  std::vector<uint8_t> vertexBytes;
  std::vector<uint16_t> indexWords;
  uint32_t vertexCapacity = 0;
  uint32_t indexCapacity = 0;
  int grows = 0;
  bool allowGrow = true;
};

// Every sprite batch's indices name only its own vertices (relative to its
// range base), and batches follow each other without gaps.
void expectConsistent(const std::list<cBatch>& batches, const Memory& m) {
  uint32_t nextVertex = 0, nextIndex = 0;
  for (const cBatch& b : batches) {
    if (!b.isSprite()) continue;
    EXPECT_EQ(b.firstVertex, nextVertex);
    EXPECT_EQ(b.firstIndex, nextIndex);
    EXPECT_GT(b.triangleCount, 0u);
    ASSERT_GE(b.firstVertex, b.baseVertex);
    EXPECT_LE(b.firstVertex - b.baseVertex + b.vertexCount, cSpriteBatch::kRangeVertices);
    const uint32_t lo = b.firstVertex - b.baseVertex, hi = lo + b.vertexCount;
    for (uint32_t i = 0; i < 3 * b.triangleCount; ++i) {
      const uint16_t index = m.indexWords[b.firstIndex + i];
      ASSERT_TRUE(index >= lo && index < hi) << "index " << index << " of batch at " << b.firstVertex;
    }
    nextVertex = b.firstVertex + b.vertexCount;
    nextIndex = b.firstIndex + 3 * b.triangleCount;
  }
}

// Two device textures to tell batches apart.
struct Textures {
  Textures() {
    host::gfx::PresentParams p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    EXPECT_EQ(device.create(window, p), host::gfx::Result::Ok);
    device.createTexture(4, 4, host::gfx::Pool::Managed, a.texture);
    device.createTexture(4, 4, host::gfx::Pool::Managed, b.texture);
  }
  host::FakeWindow window;
  host::gfx::RecordingDevice device;
  cSpriteBatch::TextureView a, b, none;
};

struct Frame {
  explicit Frame(uint32_t sprites = 1024, cSpriteBatch::PixelMapping mapping = {}) : memory(sprites) {
    batch.begin(memory.storage(), mapping, memory.grower());
  }
  Memory memory;
  cSpriteBatch batch;
};

TEST(SpriteBatch, PlainQuadIsFourVerticesAndTwoTriangles) {
  Frame f;
  f.batch.addSprite(quad(0, 0, 10, 20), {}, 0);
  f.batch.end();
  EXPECT_EQ(f.batch.frameVertexCount(), 4u);
  EXPECT_EQ(f.batch.frameIndexCount(), 6u);
  ASSERT_EQ(f.batch.batches().size(), 1u);
  EXPECT_EQ(f.batch.batches().front().triangleCount, 2u);
  EXPECT_EQ(f.batch.batches().front().vertexCount, 4u);
  const uint16_t expected[6] = {0, 2, 1, 1, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.memory.indexWords[i], expected[i]) << i;
  // In a window every vertex sits half a pixel up and left; rows outer.
  const float xy[4][2] = {{-0.5f, -0.5f}, {9.5f, -0.5f}, {-0.5f, 19.5f}, {9.5f, 19.5f}};
  for (int n = 0; n < 4; ++n) {
    const Vertex v = f.memory.vertex(n);
    EXPECT_FLOAT_EQ(v.x, xy[n][0]) << n;
    EXPECT_FLOAT_EQ(v.y, xy[n][1]) << n;
    EXPECT_EQ(v.z, 0.0f);
  }
}

TEST(SpriteBatch, GridsTessellateIntoCellsOfTwoTriangles) {
  struct Case {
    const char* name;
    uint32_t grid;
    uint32_t vertices, indices, triangles;
  };
  const Case cases[] = {
      {"grid 1", 1, 4, 6, 2},
      {"grid 3", 3, 16, 54, 18},
      {"grid 0 draws nothing", 0, 0, 0, 0},
      {"grid 255: the largest that 16-bit indices reach", 255, 65536, 6 * 255 * 255, 2 * 255 * 255},
      {"grid 256: beyond 16-bit indices, dropped", 256, 0, 0, 0},
      {"grid 4 billion: dropped without overflow", 0xFFFFFFFFu, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f(4);
    f.batch.addSprite(quad(0, 0, 64, 64, 0xFFFFFFFFu, c.grid), {}, 0);
    f.batch.end();
    EXPECT_EQ(f.batch.frameVertexCount(), c.vertices);
    EXPECT_EQ(f.batch.frameIndexCount(), c.indices);
    EXPECT_EQ(f.batch.batches().size(), c.triangles ? 1u : 0u);
    if (c.triangles) {
      EXPECT_EQ(f.batch.batches().front().triangleCount, c.triangles);
    }
    EXPECT_TRUE(f.memory.guardsIntact());
    expectConsistent(f.batch.batches(), f.memory);
  }
}

TEST(SpriteBatch, GridInterpolatesPositionsColoursAndTextureCoordinates) {
  Frame f;
  cSprite s = quad(10, 20, 40, 80, 0, 2);
  s.corner[0].color = 0xFF0000FFu;   // opaque blue
  s.corner[1].color = 0xFFFF0000u;   // opaque red
  s.corner[2].color = 0x00000000u;
  s.corner[3].color = 0x80FFFFFFu;
  s.uStart = 0.25f;
  s.vStart = 0.5f;
  s.uEnd = 0.75f;
  s.vEnd = 1.0f;
  cSpriteBatch::TextureView scaled;
  scaled.uScale = 0.5f;
  scaled.vScale = 0.25f;
  f.batch.addSprite(s, scaled, 0);

  // Vertex 1: halfway from corner 0 to corner 1. Red and blue 0.5 x 255 + 0.5.
  const Vertex mid = f.memory.vertex(1);
  EXPECT_EQ(mid.color, 0xFF800080u);
  EXPECT_FLOAT_EQ(mid.x, 29.5f);
  EXPECT_FLOAT_EQ(mid.y, 19.5f);
  EXPECT_FLOAT_EQ(mid.u, 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(mid.v, 0.5f * 0.25f);
  // Vertex 4: the centre, a quarter of each corner.
  const Vertex centre = f.memory.vertex(4);
  EXPECT_EQ(centre.color >> 24, uint32_t((0.25f + 0.25f + 0.25f * (128.0f / 255.0f)) * 255.0f + 0.5f));
  EXPECT_FLOAT_EQ(centre.x, 29.5f);
  EXPECT_FLOAT_EQ(centre.y, 59.5f);
  // Vertex 8: corner 3 with its own colour and the end coordinates.
  const Vertex last = f.memory.vertex(8);
  EXPECT_EQ(last.color, 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(last.u, 0.75f * 0.5f);
  EXPECT_FLOAT_EQ(last.v, 1.0f * 0.25f);
}

TEST(SpriteBatch, SkewedQuadFollowsItsFourCorners) {
  Frame f;
  cSprite s;
  s.corner[0] = {0, 0, 0xFFFFFFFFu};
  s.corner[1] = {100, 10, 0xFFFFFFFFu};
  s.corner[2] = {20, 50, 0xFFFFFFFFu};
  s.corner[3] = {140, 90, 0xFFFFFFFFu};
  s.grid = 2;
  f.batch.addSprite(s, {}, 0);
  // The centre is the bilinear mean of the corners.
  const Vertex centre = f.memory.vertex(4);
  EXPECT_FLOAT_EQ(centre.x, (0 + 100 + 20 + 140) / 4.0f - 0.5f);
  EXPECT_FLOAT_EQ(centre.y, (0 + 10 + 50 + 90) / 4.0f - 0.5f);
}

TEST(SpriteBatch, FullScreenScalesAndOffsetsWithoutTheHalfPixel) {
  cSpriteBatch::PixelMapping mapping;
  mapping.fullscreen = true;
  mapping.scaleX = 1.6f;
  mapping.scaleY = 1.6f;
  mapping.offsetX = 80.0f;
  Frame f(16, mapping);
  f.batch.addSprite(quad(0, 0, 100, 50), {}, 0);
  EXPECT_FLOAT_EQ(f.memory.vertex(0).x, 80.0f);
  EXPECT_FLOAT_EQ(f.memory.vertex(0).y, 0.0f);
  EXPECT_FLOAT_EQ(f.memory.vertex(3).x, 240.0f);
  EXPECT_FLOAT_EQ(f.memory.vertex(3).y, 80.0f);
}

TEST(SpriteBatch, MergesSpritesThatShareTextureFlagsAndConstants) {
  Textures t;
  std::list<Engine::cShaderConstant> constantsA(1), constantsB(1);
  struct Item {
    const cSpriteBatch::TextureView* texture;
    uint32_t flags;
    std::list<Engine::cShaderConstant>* constants;
  };
  struct Case {
    const char* name;
    std::vector<Item> sprites;
    std::vector<uint32_t> spritesPerBatch;
  };
  const Case cases[] = {
      {"same texture and flags merge", {{&t.a, 0, nullptr}, {&t.a, 0, nullptr}, {&t.a, 0, nullptr}}, {3}},
      {"a new texture starts a batch", {{&t.a, 0, nullptr}, {&t.b, 0, nullptr}, {&t.b, 0, nullptr}}, {1, 2}},
      {"no texture is a texture of its own", {{&t.none, 0, nullptr}, {&t.a, 0, nullptr}, {&t.none, 0, nullptr}},
       {1, 1, 1}},
      {"other flags start a batch", {{&t.a, 0, nullptr}, {&t.a, 0x800, nullptr}, {&t.a, 0x800, nullptr}}, {1, 2}},
      {"other constants start a batch",
       {{&t.a, 0, &constantsA}, {&t.a, 0, &constantsA}, {&t.a, 0, &constantsB}, {&t.a, 0, nullptr}},
       {2, 1, 1}},
      {"going back to an earlier texture starts a batch", {{&t.a, 0, nullptr}, {&t.b, 0, nullptr}, {&t.a, 0, nullptr}},
       {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    for (const Item& item : c.sprites) {
      cSprite s = quad(0, 0, 8, 8);
      s.shaderConstants = item.constants;
      f.batch.addSprite(s, *item.texture, item.flags);
    }
    f.batch.end();
    ASSERT_EQ(f.batch.batches().size(), c.spritesPerBatch.size());
    size_t k = 0;
    const Item* first = c.sprites.data();
    for (const cBatch& b : f.batch.batches()) {
      EXPECT_EQ(b.triangleCount, 2 * c.spritesPerBatch[k]);
      EXPECT_EQ(b.texture, first->texture->texture);
      EXPECT_EQ(b.renderFlags, first->flags);
      EXPECT_EQ(b.shaderConstants, first->constants);
      first += c.spritesPerBatch[k];
      ++k;
    }
    expectConsistent(f.batch.batches(), f.memory);
  }
}

// A sprite that would open a batch joins an earlier one of its texture when
// nothing drawn since shares its pixels, or at the frame's end the earlier
// batch moves up to it when nothing in between shares the earlier batch's
// pixels; the frame's storage then holds every batch's sprites one after the
// other, in the order they were added.
TEST(SpriteBatch, SpritesJoinAnEarlierBatchWhenNothingSinceSharesTheirPixels) {
  Textures t;
  Engine::cParticleRecord effect;
  struct Item {
    const cSpriteBatch::TextureView* texture;  // null: the effect
    float x, y;
    uint32_t flags;
  };
  struct Case {
    const char* name;
    std::vector<Item> sprites;
    std::vector<std::vector<int>> batches;  // the sprites of each sprite batch, by their place in the list
  };
  const Case cases[] = {
      {"apart: back to the first batch", {{&t.a, 0, 0, 0}, {&t.b, 20, 0, 0}, {&t.a, 40, 0, 0}}, {{0, 2}, {1}}},
      {"a text over each of two pictures",
       {{&t.a, 0, 0, 0}, {&t.b, 2, 2, 0}, {&t.a, 40, 0, 0}, {&t.b, 42, 2, 0}},
       {{0, 2}, {1, 3}}},
      {"over what came since: the earlier batch moves up to it",
       {{&t.a, 0, 0, 0}, {&t.b, 20, 0, 0}, {&t.a, 24, 4, 0}},
       {{1}, {0, 2}}},
      {"over what came since, and the earlier batch under it too",
       {{&t.a, 20, 0, 0}, {&t.b, 22, 2, 0}, {&t.a, 24, 4, 0}},
       {{0}, {1}, {2}}},
      {"edges that touch count as shared", {{&t.a, 0, 0, 0}, {&t.b, 8, 0, 0}, {&t.a, 16, 0, 0}}, {{0}, {1}, {2}}},
      {"passes several batches, stops at the nearest of its kind",
       {{&t.a, 0, 0, 0}, {&t.b, 20, 0, 0}, {&t.none, 40, 0, 0}, {&t.a, 60, 0, 0}, {&t.b, 80, 0, 0}},
       {{0, 3}, {1, 4}, {2}}},
      {"stops at the first batch in its way; the earlier one moves up past the rest",
       {{&t.a, 0, 0, 0}, {&t.b, 20, 0, 0}, {&t.none, 60, 0, 0}, {&t.a, 62, 2, 0}},
       {{1}, {2}, {0, 3}}},
      {"in the way both ways",
       {{&t.a, 0, 0, 0}, {&t.b, 4, 4, 0}, {&t.none, 60, 0, 0}, {&t.a, 62, 2, 0}},
       {{0}, {1}, {2}, {3}}},
      {"other flags are another kind", {{&t.a, 0, 0, 0}, {&t.b, 20, 0, 0}, {&t.a, 40, 0, 0x800}}, {{0}, {1}, {2}}},
      {"an effect is never passed", {{&t.a, 0, 0, 0}, {nullptr, 0, 0, 0}, {&t.a, 40, 0, 0}}, {{0}, {2}}},
      {"stencil sprites keep their place",
       {{&t.a, 0, 0, 0}, {&t.b, 20, 0, 0x8}, {&t.a, 40, 0, 0}, {&t.b, 60, 0, 0x8}},
       {{0}, {1}, {2}, {3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    for (const Item& item : c.sprites) {
      if (item.texture == nullptr) f.batch.addParticles(&effect);
      else f.batch.addSprite(quad(item.x, item.y, 8, 8), *item.texture, item.flags);
    }
    f.batch.end();
    std::vector<cBatch> sprites;
    for (const cBatch& b : f.batch.batches())
      if (b.isSprite()) sprites.push_back(b);
    ASSERT_EQ(sprites.size(), c.batches.size());
    for (size_t k = 0; k < sprites.size(); ++k) {
      const cBatch& b = sprites[k];
      const std::vector<int>& expected = c.batches[k];
      ASSERT_EQ(b.triangleCount, 2 * expected.size());
      EXPECT_EQ(b.texture, c.sprites[size_t(expected[0])].texture->texture);
      for (size_t j = 0; j < expected.size(); ++j) {
        const Item& item = c.sprites[size_t(expected[j])];
        const uint32_t first = b.firstVertex + 4 * uint32_t(j);
        // The quad's own corners, and its two triangles over them.
        EXPECT_EQ(f.memory.vertex(first).x, item.x - 0.5f) << "batch " << k << ", sprite " << j;
        EXPECT_EQ(f.memory.vertex(first).y, item.y - 0.5f) << "batch " << k << ", sprite " << j;
        EXPECT_EQ(f.memory.vertex(first + 3).x, item.x + 7.5f) << "batch " << k << ", sprite " << j;
        EXPECT_EQ(f.memory.indexWords[b.firstIndex + 6 * j], first - b.baseVertex);
        EXPECT_EQ(f.memory.indexWords[b.firstIndex + 6 * j + 5], first + 3 - b.baseVertex);
      }
    }
    EXPECT_TRUE(f.memory.guardsIntact());
    expectConsistent(f.batch.batches(), f.memory);
  }
}

// An effect's reach, when known, is what sprites after it must keep clear of.
TEST(SpriteBatch, SpritesPassAnEffectOnlyOutsideItsReach) {
  Textures t;
  Engine::cParticleRecord effect;
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    const cSpriteBatch::Box* reach;
    std::vector<int> batches;  // per batch: its sprites' triangles, 0 for the effect
  };
  const cSpriteBatch::Box clear{100, 100, 140, 140}, overBoth{0, 0, 50, 10}, overLater{30, 0, 50, 10},
      overEarlier{0, 0, 20, 10}, touchingBoth{7.5f, 0, 39.5f, 10}, nothingAlive{inf, inf, -inf, -inf};
  const Case cases[] = {
      {"unknown reach", nullptr, {2, 0, 2}},
      {"reach clear of both", &clear, {4, 0}},
      {"reach over both", &overBoth, {2, 0, 2}},
      {"reach over the later one: the earlier moves up past the effect", &overLater, {0, 4}},
      {"reach over the earlier one: the later joins it before the effect", &overEarlier, {4, 0}},
      {"reach within a pixel of both", &touchingBoth, {2, 0, 2}},
      {"nothing alive", &nothingAlive, {4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    f.batch.addSprite(quad(0, 0, 8, 8), t.a, 0);
    f.batch.addParticles(&effect, c.reach);
    f.batch.addSprite(quad(40, 0, 8, 8), t.a, 0);
    f.batch.end();
    std::vector<cBatch> b(f.batch.batches().begin(), f.batch.batches().end());
    ASSERT_EQ(b.size(), c.batches.size());
    for (size_t k = 0; k < b.size(); ++k) {
      if (c.batches[k] == 0) {
        EXPECT_EQ(b[k].particles, &effect) << "batch " << k;
      } else {
        EXPECT_TRUE(b[k].isSprite()) << "batch " << k;
        EXPECT_EQ(b[k].triangleCount, uint32_t(c.batches[k])) << "batch " << k;
      }
    }
    expectConsistent(f.batch.batches(), f.memory);
  }
}

// A screen's texts in one font run to about a hundred glyphs; a picture of
// another sheet between their lines (the map's gold stone beside the shelf's
// counts) still joins its sheet's batch. Past the boxes a batch keeps, the
// run's bounds stand for the rest and hold it back.
TEST(SpriteBatch, SpritesPassALongTextBetweenItsLines) {
  struct Case {
    const char* what;
    size_t glyphs;
    size_t batches;
  };
  const Case cases[] = {{"a hundred glyphs", 100, 2}, {"more than the batch keeps", cSpriteBatch::kBoxesPerBatch + 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Textures t;
    Frame f(1024);
    f.batch.addSprite(quad(0, 20, 8, 8), t.a, 0);
    // Two lines of 4 x 4 glyphs, at y 0 and y 40, apart from each other.
    for (size_t n = 0; n < c.glyphs; ++n)
      f.batch.addSprite(quad(float(10 + 6 * (n / 2)), n % 2 == 0 ? 0.0f : 40.0f, 4, 4), t.b, 0);
    f.batch.addSprite(quad(60, 20, 8, 8), t.a, 0);   // between the lines
    f.batch.end();
    EXPECT_EQ(f.batch.batches().size(), c.batches);
    expectConsistent(f.batch.batches(), f.memory);
  }
}

// Indices are 16-bit from their range's base: a sprite of a later range
// never joins a batch of an earlier one.
TEST(SpriteBatch, SpritesDoNotJoinABatchOfAnEarlierRange) {
  Textures t;
  Frame f(1024);
  // Grid 127: 16,384 vertices a sprite; four fill the first range exactly.
  for (int n = 0; n < 4; ++n) f.batch.addSprite(quad(0, 0, 64, 64, 0xFFFFFFFFu, 127), t.a, 0);
  f.batch.addSprite(quad(100, 0, 8, 8), t.b, 0);
  f.batch.addSprite(quad(200, 0, 8, 8), t.a, 0);
  f.batch.addSprite(quad(300, 0, 8, 8), t.b, 0);
  f.batch.end();
  std::vector<cBatch> b(f.batch.batches().begin(), f.batch.batches().end());
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].baseVertex, 0u);
  EXPECT_EQ(b[0].triangleCount, 4u * 2u * 127u * 127u);
  EXPECT_EQ(b[1].baseVertex, 65536u);
  EXPECT_EQ(b[1].texture, t.b.texture);
  EXPECT_EQ(b[1].triangleCount, 4u);   // the third sprite of b joined it
  EXPECT_EQ(b[2].texture, t.a.texture);
  EXPECT_EQ(b[2].baseVertex, 65536u);
  EXPECT_EQ(f.memory.vertex(b[1].firstVertex + 4).x, 299.5f);
  EXPECT_EQ(f.memory.indexWords[b[1].firstIndex + 6], 4u);
  EXPECT_TRUE(f.memory.guardsIntact());
  expectConsistent(f.batch.batches(), f.memory);
}

TEST(SpriteBatch, MeshesAndEffectsGetBatchesOfTheirOwn) {
  Textures t;
  Engine::cMeshRecord mesh;
  Engine::cParticleRecord effect;
  Frame f;
  // A mesh first: no empty batch before it, and it starts at vertex 0.
  f.batch.addMesh(&mesh, 0x20);
  f.batch.addSprite(quad(0, 0, 8, 8), t.none, 0);
  f.batch.addSprite(quad(0, 0, 8, 8), t.none, 0);
  f.batch.addParticles(&effect);
  // After an effect, even an untextured sprite without flags starts anew.
  f.batch.addSprite(quad(0, 0, 8, 8), t.none, 0);
  f.batch.addMesh(&mesh, 0);
  f.batch.addMesh(&mesh, 0);
  f.batch.end();

  std::vector<cBatch> b(f.batch.batches().begin(), f.batch.batches().end());
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0].mesh, &mesh);
  EXPECT_EQ(b[0].renderFlags, 0x20u);
  EXPECT_EQ(b[0].firstVertex, 0u);
  EXPECT_EQ(b[0].firstIndex, 0u);
  EXPECT_TRUE(b[1].isSprite());
  EXPECT_EQ(b[1].firstVertex, 0u);
  EXPECT_EQ(b[1].firstIndex, 0u);
  EXPECT_EQ(b[1].triangleCount, 4u);
  EXPECT_EQ(b[2].particles, &effect);
  EXPECT_EQ(b[2].renderFlags, 0u);
  EXPECT_EQ(b[2].firstVertex, 8u);
  EXPECT_TRUE(b[3].isSprite());
  EXPECT_EQ(b[3].firstVertex, 8u);
  EXPECT_EQ(b[3].firstIndex, 12u);
  EXPECT_EQ(b[4].mesh, &mesh);
  EXPECT_EQ(b[5].mesh, &mesh);
  expectConsistent(f.batch.batches(), f.memory);
}

TEST(SpriteBatch, NothingIsDrawnOutsideAFrameAndAnEmptyFrameHasNoBatches) {
  cSpriteBatch batch;
  batch.addSprite(quad(0, 0, 8, 8), {}, 0);
  EXPECT_EQ(batch.frameVertexCount(), 0u);
  Frame f;
  f.batch.end();
  EXPECT_TRUE(f.batch.batches().empty());
  f.batch.addSprite(quad(0, 0, 8, 8), {}, 0);
  EXPECT_EQ(f.batch.frameVertexCount(), 0u);
}

TEST(SpriteBatch, GrowsItsStorageInsteadOfWritingPastIt) {
  Frame f(2);
  for (int n = 0; n < 40; ++n) f.batch.addSprite(quad(float(n), 0, 8, 8, 0xFF000000u | uint32_t(n)), {}, 0);
  f.batch.end();
  EXPECT_GT(f.memory.grows, 0);
  EXPECT_LE(f.memory.grows, 6);   // doubling, not one step a sprite
  EXPECT_EQ(f.batch.frameVertexCount(), 160u);
  ASSERT_EQ(f.batch.batches().size(), 1u);
  EXPECT_EQ(f.batch.batches().front().triangleCount, 80u);
  EXPECT_TRUE(f.memory.guardsIntact());
  // What was written before a growth is still there.
  for (uint32_t n = 0; n < 40; ++n) EXPECT_EQ(f.memory.vertex(4 * n).color & 0xFF, n);
  expectConsistent(f.batch.batches(), f.memory);
}

TEST(SpriteBatch, DropsSpritesWhenTheStorageCannotGrow) {
  Frame f(2);
  f.memory.allowGrow = false;
  Textures t;
  f.batch.addSprite(quad(0, 0, 8, 8), t.a, 0);
  f.batch.addSprite(quad(0, 0, 8, 8), t.b, 0);
  f.batch.addSprite(quad(0, 0, 8, 8), t.a, 0);   // no room: dropped
  f.batch.addSprite(quad(0, 0, 8, 8, 0xFFFFFFFFu, 3), t.a, 0);   // dropped
  f.batch.end();
  EXPECT_EQ(f.batch.frameVertexCount(), 8u);
  EXPECT_EQ(f.batch.frameIndexCount(), 12u);
  EXPECT_EQ(f.batch.batches().size(), 2u);
  EXPECT_TRUE(f.memory.guardsIntact());
  expectConsistent(f.batch.batches(), f.memory);
}

TEST(SpriteBatch, VerticesBeyond65536StartANewRangeWithItsOwnBase) {
  Frame f(1024);
  // Grid 127: 16,384 vertices a sprite; four fill the first range exactly.
  for (int n = 0; n < 6; ++n) f.batch.addSprite(quad(0, 0, 64, 64, 0xFFFFFFFFu, 127), {}, 0);
  f.batch.end();
  EXPECT_EQ(f.batch.frameVertexCount(), 6u * 16384u);
  std::vector<cBatch> b(f.batch.batches().begin(), f.batch.batches().end());
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].baseVertex, 0u);
  EXPECT_EQ(b[0].vertexCount, 65536u);
  EXPECT_EQ(b[1].baseVertex, 65536u);
  EXPECT_EQ(b[1].firstVertex, 65536u);
  EXPECT_EQ(b[1].vertexCount, 2u * 16384u);
  // Indices of the second range count from its base.
  EXPECT_EQ(f.memory.indexWords[b[1].firstIndex], 0u);
  EXPECT_TRUE(f.memory.guardsIntact());
  expectConsistent(f.batch.batches(), f.memory);
}

TEST(SpriteBatch, ASecondFrameStartsFromNothing) {
  Frame f;
  f.batch.addSprite(quad(0, 0, 8, 8), {}, 0);
  f.batch.end();
  f.batch.resetFrameCounts();
  f.batch.begin(f.memory.storage(), {}, f.memory.grower());
  EXPECT_TRUE(f.batch.batches().empty());
  f.batch.addSprite(quad(0, 0, 8, 8), {}, 0x2);
  f.batch.end();
  ASSERT_EQ(f.batch.batches().size(), 1u);
  EXPECT_EQ(f.batch.batches().front().firstVertex, 0u);
  EXPECT_EQ(f.batch.batches().front().renderFlags, 0x2u);
}

} // namespace
