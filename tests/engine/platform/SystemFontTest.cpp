// System-font texts: the image of a known string has the text's extent and is
// its own opacity (blue = green = red = alpha = grey); empty text leaves no image
// and the size 1 x 1. Properties only: glyph shapes depend on the system's fonts.
#include "engine/platform/SystemFont.h"

#include <gtest/gtest.h>

namespace {

using Engine::cSystemFont;

// Every pixel has equal blue, green, red and alpha; answers the largest alpha.
int checkGreyPixels(const cSystemFont& font) {
  const auto& pixels = font.getPixels();
  int strongest = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i], pixels[i + 3]) << "pixel " << i / 4;
    EXPECT_EQ(pixels[i + 1], pixels[i + 3]) << "pixel " << i / 4;
    EXPECT_EQ(pixels[i + 2], pixels[i + 3]) << "pixel " << i / 4;
    strongest = std::max<int>(strongest, pixels[i + 3]);
  }
  return strongest;
}

TEST(SystemFont, KnownStringBecomesAnImageOfItsExtentWithAlphaEqualToGrey) {
  cSystemFont font(L"Level 12: 3 animals saved", "");
  EXPECT_EQ(font.getType(), Engine::eResourceSystemFont);
  EXPECT_EQ(font.getText(), L"Level 12: 3 animals saved");
  ASSERT_TRUE(font.hasImage());
  EXPECT_GT(font.getWidth(), font.getHeight());  // one line of 25 characters
  EXPECT_GE(font.getHeight(), 13u);              // 10 points at 96 DPI, ascent and descent
  EXPECT_LT(font.getHeight(), 40u);
  EXPECT_EQ(font.getPixels().size(), size_t(font.getWidth()) * font.getHeight() * 4);
  EXPECT_GT(checkGreyPixels(font), 128);  // the white text shows
}

TEST(SystemFont, EmptyTextHasNoImageAndSizeOneByOne) {
  cSystemFont font(L"", "");
  EXPECT_FALSE(font.hasImage());
  EXPECT_EQ(font.getWidth(), 1u);
  EXPECT_EQ(font.getHeight(), 1u);
}

TEST(SystemFont, NewTextReplacesTheImage) {
  cSystemFont font(L"W", "");
  ASSERT_TRUE(font.hasImage());
  const unsigned oneWide = font.getWidth();
  checkGreyPixels(font);
  font.setText(L"WWWW");
  EXPECT_EQ(font.getWidth(), 4 * oneWide);  // the fallback face is monospaced
  const auto before = font.getPixels();
  font.refresh();
  EXPECT_EQ(font.getPixels(), before);
  font.setText(L"");
  EXPECT_FALSE(font.hasImage());
  EXPECT_EQ(font.getWidth(), 1u);
  EXPECT_EQ(font.getHeight(), 1u);
}

} // namespace
