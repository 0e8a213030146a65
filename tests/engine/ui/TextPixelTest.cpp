// Texts on a real display (Xvfb with Mesa's software renderer): the sprite
// records of a bitmap-font text and of a TrueType text, drawn as the sprite
// batch draws quads, put the glyph's texels (tinted by the text's colour) where
// the layout says and nothing around them.
#include "engine/ui/Text.h"

#include "host/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/SystemFont.h"
#include "support/Display.h"
#include "support/FakeFrameSource.h"
#include "support/GlWindow.h"
#include "support/TextRig.h"

namespace {

using namespace host::gfx;
using test::TextRig;

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;

struct SpriteVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

// A window with a GL device and the engine's sprite states: alpha blending,
// diffuse x texture, point sampling, y down over the back buffer.
struct Screen : test::GlWindow {
  Screen() : GlWindow(kWidth, kHeight, L"Text pixel test") {
    if (result != Result::Ok) return;
    test::spriteStates(device, kWidth, kHeight);
    device.setTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Point);
    device.setTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Point);
  }

  std::shared_ptr<Texture> texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::shared_ptr<Texture> t = test::makeTexture(device, w, h, argb);
    EXPECT_TRUE(t);
    return t;
  }

  // Draws the records with texture, corners half a pixel up and left as the
  // batch places them.
  void draw(const std::vector<Engine::cSprite>& records, const std::shared_ptr<Texture>& texture) {
    ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    ASSERT_EQ(device.setTexture(0, texture), Result::Ok);
    ASSERT_EQ(device.beginScene(), Result::Ok);
    for (const Engine::cSprite& s : records) {
      const float u[4] = {s.uStart, s.uEnd, s.uStart, s.uEnd};
      const float v[4] = {s.vStart, s.vStart, s.vEnd, s.vEnd};
      SpriteVertex corners[4];
      for (int i = 0; i < 4; ++i)
        corners[i] = {s.corner[i].x - 0.5f, s.corner[i].y - 0.5f, 0.0f, s.corner[i].color, u[i], v[i]};
      // Corners are top-left, top-right, bottom-left, bottom-right: two triangles.
      const SpriteVertex vertices[6] = {corners[0], corners[1], corners[2], corners[1], corners[3], corners[2]};
      std::shared_ptr<VertexBuffer> vb;
      ASSERT_EQ(device.createVertexBuffer(sizeof vertices, UsageWriteOnly, 0x142, Pool::Managed, vb), Result::Ok);
      void* p = nullptr;
      ASSERT_EQ(vb->lock(0, 0, 0, p), Result::Ok);
      std::memcpy(p, vertices, sizeof vertices);
      ASSERT_EQ(vb->unlock(), Result::Ok);
      ASSERT_EQ(device.setStreamSource(0, vb, sizeof(SpriteVertex)), Result::Ok);
      ASSERT_EQ(device.drawPrimitive(0, 2), Result::Ok);
    }
    ASSERT_EQ(device.endScene(), Result::Ok);
    ASSERT_EQ(readBack(), Result::Ok);
  }
};

// The test font's texture: 'a' (112..127 by 0..31) is opaque white in its left
// half and clear in its right half; everything else is opaque green, so texture
// coordinates that miss the glyph show.
std::vector<uint32_t> glyphTexels() {
  const uint32_t w = uint32_t(TextRig::kTextureWidth), h = uint32_t(TextRig::kTextureHeight);
  std::vector<uint32_t> texels(size_t(w) * h, 0xFF00FF00u);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 112; x < 128; ++x) texels[size_t(y) * w + x] = x < 120 ? 0xFFFFFFFFu : 0x00000000u;
  return texels;
}

TEST(TextPixels, BitmapGlyphShowsItsTexelsInTheTextColourWhereTheLayoutPutsIt) {
  QM_REQUIRE_DISPLAY();
  Screen screen;
  ASSERT_EQ(screen.result, Result::Ok) << screen.window.errorText();
  TextRig rig;
  Engine::cText text;
  // "ab" would add a second glyph; one glyph keeps the picture plain. Align 1
  // at (100, 50): 'a' covers x 100..115, y 34..65.
  text.loadXML(test::layout("<Text Visible=\"1\" position=\"100,50\" Align=\"1\" Color=\"FF4080\" " +
                            TextRig::fontAttributes() + " String=\"a\"/>"));
  const auto texture = screen.texture(uint32_t(TextRig::kTextureWidth), uint32_t(TextRig::kTextureHeight), glyphTexels());
  ASSERT_TRUE(texture);
  screen.draw(text.getMultiSprites(), texture);

  struct Case {
    const char* name;
    int x, y;
    uint32_t colour;
  };
  const Case cases[] = {
      {"opaque half of the glyph, top-left", 100, 34, 0xFF4080},
      {"opaque half of the glyph, bottom", 107, 65, 0xFF4080},
      {"clear half of the glyph", 108, 50, 0x000000},
      {"left of the glyph", 99, 50, 0x000000},
      {"above the glyph", 104, 33, 0x000000},
      {"below the glyph", 104, 66, 0x000000},
      {"right of the glyph", 116, 50, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(screen.at(c.x, c.y), c.colour) << std::hex << screen.at(c.x, c.y);
  }
  Engine::cView::processDeferredDeletes();
}

TEST(TextPixels, TrueTypeStringShowsInsideItsQuadOnly) {
  QM_REQUIRE_DISPLAY();
  Screen screen;
  ASSERT_EQ(screen.result, Result::Ok) << screen.window.errorText();
  test::TextRigOptions options;
  options.trueType = true;
  TextRig rig(options);
  Engine::cText text;
  text.loadXML(test::layout("<Text Visible=\"1\" position=\"160,120\" String=\"Level 12\"/>"));
  auto font = boost::dynamic_pointer_cast<Engine::cSystemFont>(text.getFrame());
  ASSERT_TRUE(font);
  // The same line the font rendered, uploaded to this test's own device.
  const host::text::Line line = host::text::renderLine(L"Level 12", "Curier New", host::text::pointsToPixels(10), true);
  const uint32_t w = font->getWidth(), h = font->getHeight();
  ASSERT_EQ(int(w), line.width);
  ASSERT_EQ(int(h), line.height);
  std::vector<uint32_t> argb(size_t(w) * h);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint32_t grey = line.grey[i];
    argb[i] = grey << 24 | grey << 16 | grey << 8 | grey;
  }
  const auto texture = screen.texture(w, h, argb);
  ASSERT_TRUE(texture);
  screen.draw({*text.getSprite()}, texture);

  // The quad is centred on the position: the image lands 1:1 from its top-left.
  const int left = int(std::trunc(160.0f - float(w) / 2.0f));
  const int top = int(std::trunc(120.0f - float(h) / 2.0f));
  int matching = 0, lit = 0, strayOutside = 0;
  for (int y = 0; y < int(kHeight); ++y)
    for (int x = 0; x < int(kWidth); ++x) {
      const uint32_t got = screen.at(x, y);
      const bool inside = x >= left && x < left + int(w) && y >= top && y < top + int(h);
      if (!inside) {
        strayOutside += got != 0;
        continue;
      }
      // White text over black: the grey level shows (alpha blending of grey
      // by its own alpha gives grey squared, so compare loosely).
      const uint32_t grey = line.grey[size_t(y - top) * w + size_t(x - left)];
      const uint32_t red = got >> 16;
      lit += red > 128;
      const uint32_t want = grey * grey / 255;
      matching += (red + 2 >= want && red <= want + 2);
    }
  EXPECT_EQ(strayOutside, 0);
  EXPECT_GT(lit, 20);  // the string shows
  EXPECT_GE(matching, int(w * h) - int(w * h) / 100) << "of " << w * h;
  Engine::cView::processDeferredDeletes();
}

}  // namespace
