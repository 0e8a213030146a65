// The frame source over the resource manager: whole images and atlas frames are
// found with their geometry (measured in the image, whatever the device pads);
// missing files, missing atlas frames and damaged images give no frame (the
// damaged one with a log line) and never throw, except to a loader that names
// the file outright: then the error passes out naming it.
#include "engine/ui/TextureFrameSource.h"

#include "host/RecordingDevice.h"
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

TEST(TextureFrameSource, FramesAreMeasuredInTheImageNotInAPaddedTexture) {
  test::GraphicsConfig config = frameFiles();
  config.files.push_back({"ui/odd.png", png(20, 10)});
  config.files.push_back({"ui/odd.atlas", "<atlas texture='ui/odd.png'><frame id='a' rect='0 0 9 9'/></atlas>"});
  test::GraphicsRig rig(config);
  rig.recording()->setPowerOfTwoOnly(true);   // 20 x 10 lies in a 32 x 16 texture
  Engine::cTextureFrameSource source;
  for (const char* name : {"ui/odd.png", "ui/odd.atlas:a"}) {
    SCOPED_TRACE(name);
    Engine::TextureFramePtr frame = source.findFrame(name);
    ASSERT_TRUE(frame);
    const Engine::cFrameGeometry g = source.getGeometry(*frame);
    EXPECT_EQ(g.textureWidth, 20.0f);
    EXPECT_EQ(g.textureHeight, 10.0f);
  }
}

TEST(TextureFrameSource, LoadingANamedFileLetsItsFailurePassOutNamingTheFile) {
  test::GraphicsRig rig(frameFiles());
  Engine::cTextureFrameSource source;
  EXPECT_TRUE(source.loadFrame("ui/plain.png"));
  EXPECT_TRUE(source.loadFrame("ui/sheet.atlas:star"));
  // No name, or an atlas without that frame: nothing, and no error.
  EXPECT_FALSE(source.loadFrame(""));
  EXPECT_FALSE(source.loadFrame("ui/sheet.atlas:nothere"));
  for (const char* name : {"ui/missing.png", "ui/bad.png", "ui/none.atlas:star"}) {
    SCOPED_TRACE(name);
    try {
      source.loadFrame(name);
      ADD_FAILURE() << "no exception";
    } catch (const std::string& error) {
      const std::string file = std::string(name).substr(0, std::string(name).find(':'));
      EXPECT_NE(error.find(file), std::string::npos) << error;
    }
  }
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
