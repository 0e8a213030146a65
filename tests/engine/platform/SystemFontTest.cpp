// System-font texts: the texture of a known string has the text's extent and is
// its own opacity (blue = green = red = alpha = grey); empty text has no texture
// and the size 1 x 1; a new rendering lets the old texture go; a device that
// gives larger textures is covered in part. Properties only: glyph shapes
// depend on the system's fonts.
#include "engine/platform/SystemFont.h"

#include "engine/platform/D3DGraphics.h"
#include "host/GfxTexture.h"
#include "host/RecordingDevice.h"
#include "support/Display.h"
#include "support/GraphicsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Engine::cSystemFont;

// Every texel of the text's part has equal blue, green, red and alpha, and the
// rest of the texture is transparent black; answers the largest alpha.
int checkGreyTexels(const cSystemFont& font) {
  const auto& texture = font.getAtlas()->getTexture();
  if (!texture) {
    ADD_FAILURE() << "no texture";
    return 0;
  }
  int strongest = 0;
  for (uint32_t y = 0; y < texture->height(); ++y)
    for (uint32_t x = 0; x < texture->width(); ++x) {
      const uint32_t p = texture->pixels()[size_t(y) * texture->width() + x];
      const uint32_t a = p >> 24;
      if (x >= font.getWidth() || y >= font.getHeight()) {
        EXPECT_EQ(p, 0u) << "outside the text at " << x << "," << y;
        continue;
      }
      EXPECT_EQ(p, a * 0x01010101u) << "texel " << x << "," << y;
      strongest = std::max<int>(strongest, int(a));
    }
  return strongest;
}

TEST(SystemFont, KnownStringBecomesATextureOfItsExtentWithAlphaEqualToGrey) {
  test::GraphicsRig rig;
  cSystemFont font(L"Level 12: 3 animals saved", "");
  EXPECT_EQ(font.getType(), Engine::eResourceSystemFont);
  EXPECT_EQ(font.getText(), L"Level 12: 3 animals saved");
  const auto& atlas = *font.getAtlas();
  ASSERT_TRUE(atlas.getTexture());
  EXPECT_GT(font.getWidth(), font.getHeight());   // one line of 25 characters
  EXPECT_GE(font.getHeight(), 13u);               // 10 points at 96 DPI, ascent and descent
  EXPECT_LT(font.getHeight(), 40u);
  EXPECT_EQ(atlas.getTexture()->width(), font.getWidth());
  EXPECT_EQ(atlas.getTexture()->height(), font.getHeight());
  EXPECT_EQ(atlas.getTexture()->pool(), host::gfx::Pool::Managed);
  EXPECT_FLOAT_EQ(atlas.getUScale(), 1.0f);
  EXPECT_FLOAT_EQ(atlas.getHalfTexelU(), 0.5f / float(font.getWidth()));
  EXPECT_FLOAT_EQ(atlas.getHalfTexelV(), 0.5f / float(font.getHeight()));
  EXPECT_GT(checkGreyTexels(font), 128);   // the white text shows
  // Not a frame of anything: no frame found, a zero frame.
  EXPECT_FALSE(font.isFrameFound());
  EXPECT_EQ(font.getFrame().right, 0.0f);
}

TEST(SystemFont, EmptyTextHasNoTextureAndSizeOneByOne) {
  test::GraphicsRig rig;
  cSystemFont font(L"", "");
  EXPECT_FALSE(font.getAtlas()->getTexture());
  EXPECT_EQ(font.getWidth(), 1u);
  EXPECT_EQ(font.getHeight(), 1u);
  EXPECT_FLOAT_EQ(font.getAtlas()->getHalfTexelU(), 0.5f);
  EXPECT_TRUE(rig.recording()->calls().end() ==
              std::find_if(rig.recording()->calls().begin(), rig.recording()->calls().end(),
                           [](const std::string& c) { return c.rfind("createTexture", 0) == 0; }));
}

TEST(SystemFont, NewRenderingLetsTheOldTextureGo) {
  test::GraphicsRig rig;
  cSystemFont font(L"W", "");
  const unsigned oneWide = font.getWidth();
  std::weak_ptr<host::gfx::Texture> first = font.getAtlas()->getTexture();
  ASSERT_FALSE(first.expired());
  checkGreyTexels(font);

  font.setText(L"WWWW");
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(font.getWidth(), 4 * oneWide);   // the fallback face is monospaced
  const std::vector<uint32_t> before(font.getAtlas()->getTexture()->pixels(),
                                     font.getAtlas()->getTexture()->pixels() + font.getWidth() * font.getHeight());
  std::weak_ptr<host::gfx::Texture> second = font.getAtlas()->getTexture();
  font.refresh();
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), font.getAtlas()->getTexture()->pixels()));

  font.setText(L"");
  EXPECT_FALSE(font.getAtlas()->getTexture());
  EXPECT_EQ(font.getWidth(), 1u);
  EXPECT_EQ(font.getHeight(), 1u);
}

TEST(SystemFont, LargerTextureIsCoveredFromItsTopLeftCorner) {
  test::GraphicsRig rig;
  rig.recording()->setPowerOfTwoOnly(true);
  cSystemFont font(L"Score", "");
  const auto& atlas = *font.getAtlas();
  ASSERT_TRUE(atlas.getTexture());
  const uint32_t tw = atlas.getTexture()->width(), th = atlas.getTexture()->height();
  EXPECT_EQ(tw & (tw - 1), 0u);
  EXPECT_EQ(th & (th - 1), 0u);
  EXPECT_FLOAT_EQ(atlas.getUScale(), float(font.getWidth()) / float(tw));
  EXPECT_FLOAT_EQ(atlas.getVScale(), float(font.getHeight()) / float(th));
  // Both size pairs are the text's.
  EXPECT_EQ(atlas.getTextureWidth(), int(font.getWidth()));
  EXPECT_EQ(atlas.getImageHeight(), int(font.getHeight()));
  EXPECT_GT(checkGreyTexels(font), 128);
}

TEST(SystemFont, WithoutAGraphicsDeviceTheTextKeepsItsExtentOnly) {
  cSystemFont font(L"abc", "");
  EXPECT_FALSE(font.getAtlas()->getTexture());
  EXPECT_GT(font.getWidth(), 1u);
  EXPECT_GT(font.getHeight(), 1u);
}

TEST(SystemFont, RendersOnOpenGlToo) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsRig rig({}, test::GraphicsRig::Backend::OpenGl);
  ASSERT_TRUE(rig.ready());
  cSystemFont font(L"Gl", "");
  ASSERT_TRUE(font.getAtlas()->getTexture());
  EXPECT_GT(checkGreyTexels(font), 128);
}

} // namespace
