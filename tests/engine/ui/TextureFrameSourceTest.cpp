// The frame source over the resource manager: whole images and atlas frames are
// found with their geometry; missing files, missing atlas frames and damaged
// images give no frame (the damaged one with a log line) and never throw.
#include "engine/ui/TextureFrameSource.h"

#include "support/GraphicsRig.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string png(uint32_t w, uint32_t h) {
  return test::asText(test::makePng(w, h, test::testPattern(w, h)));
}

test::GraphicsConfig frameFiles() {
  test::GraphicsConfig config;
  config.files = {{"ui/sheet.atlas",
                   "<atlas texture='ui/sheet.png'>"
                   "<frame id='star' rect='4 2 19 17' source_size='20 20' source_offset='1 2'/></atlas>"},
                  {"ui/sheet.png", png(64, 32)},
                  {"ui/plain.png", png(16, 8)},
                  {"ui/bad.png", png(8, 8).substr(0, 40)}};
  return config;
}

TEST(TextureFrameSource, FindsWholeImagesAndAtlasFramesWithTheirGeometry) {
  test::GraphicsRig rig(frameFiles());
  Engine::cTextureFrameSource source;

  Engine::TextureFramePtr plain = source.findFrame("ui/plain.png");
  ASSERT_TRUE(plain);
  Engine::cFrameGeometry g = source.getGeometry(*plain);
  EXPECT_FALSE(g.fromAtlas);
  EXPECT_EQ(g.textureWidth, 16.0f);
  EXPECT_EQ(g.textureHeight, 8.0f);
  EXPECT_EQ(g.right, 15.0f);
  EXPECT_EQ(g.bottom, 7.0f);

  Engine::TextureFramePtr star = source.findFrame("ui/sheet.atlas:star");
  ASSERT_TRUE(star);
  g = source.getGeometry(*star);
  EXPECT_TRUE(g.fromAtlas);
  EXPECT_EQ(g.textureWidth, 64.0f);
  EXPECT_EQ(g.left, 4.0f);
  EXPECT_EQ(g.top, 2.0f);
  EXPECT_EQ(g.sourceWidth, 20.0f);
}

TEST(TextureFrameSource, NamesThatGiveNoTextureGiveNoFrameAndNoException) {
  test::GraphicsRig rig(frameFiles());
  Engine::cTextureFrameSource source;
  for (const char* name : {"", "ui/missing.png", "ui/anim#0.png", "ui/sheet.atlas:nothere", "ui/bad.png",
                           "ui/none.atlas:star"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(source.findFrame(name));
  }
}

} // namespace
