// Texture views: the "atlas path:frame id" reference form and plain image
// paths, views sharing one atlas and one texture, a frame the description
// lacks, and the manager's extension and resource-log routes to textures.
#include "engine/platform/NullAtlas.h"

#include "engine/core/XmlElement.h"
#include "engine/platform/ResourceManager.h"
#include "host/GfxTexture.h"
#include "host/RecordingDevice.h"
#include "support/GraphicsRig.h"
#include "support/ImageFixtures.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The names here are in mixed case while the tests ask in other cases. The atlas cuts two frames
// from a 128 by 64 image; its rect corners are inclusive, so "0 0 63 63" is 64 texels wide.
test::GraphicsConfig files() {
  const std::vector<uint32_t> picture = test::testPattern(40, 30);
  test::GraphicsConfig config;
  config.files = {{"Logo/Logo.jpg", test::asText(test::makeJpeg(40, 30, picture))},
                  {"ui/icons.atlas",
                   "<atlas texture='ui/icons.png'>"
                   "<f id='Coin' rect='0 0 63 63' source_size='64 64' source_offset='0 0'/>"
                   "<f id='gem' rect='2 3 61 62' source_size='64 64' source_offset='2 3'/></atlas>"},
                  {"ui/icons.png", test::asText(test::makePng(128, 64, test::testPattern(128, 64)))}};
  return config;
}

// rfind() with start 0 can match at the very beginning and nowhere else, which makes it a prefix
// test on each recorded call.
size_t texturesMade(host::gfx::RecordingDevice& device) {
  return size_t(std::count_if(device.calls().begin(), device.calls().end(),
                              [](const std::string& c) { return c.rfind("createTexture", 0) == 0; }));
}

// Flattens a frame so that one comparison covers all ten fields: the four edges, the source size,
// then the four trims.
std::vector<float> values(const Engine::cAtlasFrame& f) {
  return {f.left, f.top, f.right, f.bottom, f.sourceWidth, f.sourceHeight, f.trimLeft, f.trimTop, f.trimRight,
          f.trimBottom};
}

TEST(NullAtlas, PlainImagePathViewsTheWholeImage) {
  test::GraphicsRig rig(files());
  const auto view = rig.resources().getTexture("logo/logo.jpg");
  EXPECT_EQ(view->getType(), Engine::eResourceTexture);
  EXPECT_EQ(rig.resources().getTexture("LOGO/Logo.JPG"), view);
  EXPECT_TRUE(view->isFrameFound());
  // For a plain image, right and bottom are the last texel, 40 - 1 and 30 - 1. Frames from an
  // atlas description end one past the last texel instead, so the two forms cannot be mixed in
  // size arithmetic.
  EXPECT_EQ(values(view->getFrame()), (std::vector<float>{0, 0, 39, 29, 40, 30, 0, 0, 0, 0}));
  const auto& atlas = view->getAtlas();
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->getName(), "logo/logo.jpg");
  // The manager keeps the atlas under a suffixed key because the view already holds the bare path.
  // The atlas's own name has no suffix.
  EXPECT_EQ(rig.resources().getName(atlas), "logo/logo.jpg>null_atlas");
  EXPECT_EQ(rig.resources().getName(view), "logo/logo.jpg");
  // A JPEG has no alpha: opaque texels.
  ASSERT_TRUE(atlas->getTexture());
  // Alpha is the top byte of the 32-bit texel.
  EXPECT_EQ(atlas->getTexture()->pixels()[0] >> 24, 255u);
}

TEST(NullAtlas, FrameReferencesShareOneAtlasAndOneTexture) {
  test::GraphicsRig rig(files());
  // Both halves of the reference ignore case: COIN finds the id "Coin", and Gem finds "gem".
  const auto coin = rig.resources().getTexture("ui/icons.atlas:COIN");
  const auto gem = rig.resources().getTexture("UI/Icons.atlas:Gem");
  const auto none = rig.resources().getTexture("ui/icons.atlas:nothing");
  EXPECT_TRUE(coin->isFrameFound());
  EXPECT_EQ(values(coin->getFrame()), (std::vector<float>{0, 0, 64, 64, 64, 64, 0, 0, 0, 0}));
  EXPECT_TRUE(gem->isFrameFound());
  // The inclusive corner 61, 62 becomes the edge 62, 63, so the frame is 60 by 60. Offset 2, 3 is
  // trimmed at the left and top; the rest of the 64 by 64 source gives 64 - 2 - 60 = 2 on the
  // right and 64 - 3 - 60 = 1 at the bottom.
  EXPECT_EQ(values(gem->getFrame()), (std::vector<float>{2, 3, 62, 63, 64, 64, 2, 3, 2, 1}));
  // A frame the description lacks: no error, a zero frame.
  EXPECT_FALSE(none->isFrameFound());
  EXPECT_EQ(values(none->getFrame()), std::vector<float>(10, 0.0f));

  EXPECT_EQ(coin->getAtlas(), gem->getAtlas());
  // Even the view without a frame holds the shared atlas, so three references cost one texture.
  EXPECT_EQ(coin->getAtlas(), none->getAtlas());
  EXPECT_EQ(texturesMade(*rig.recording()), 1u);
  EXPECT_EQ(rig.resources().getAtlas("ui/icons.atlas"), coin->getAtlas());

  // A frame id given for a plain image views the whole image.
  const auto whole = rig.resources().getTexture("logo/logo.jpg:anything");
  EXPECT_TRUE(whole->isFrameFound());
  // With no description to search, the id is ignored and the edge is again 40 - 1.
  EXPECT_EQ(whole->getFrame().right, 39);
}

TEST(NullAtlas, ReachedByExtensionAndFromTheResourceLog) {
  test::GraphicsRig rig(files());
  const auto byExtension = rig.resources().getByExtension("LOGO/LOGO.JPG");
  ASSERT_TRUE(byExtension);
  EXPECT_EQ(byExtension->getType(), Engine::eResourceTexture);

  auto log = boost::make_shared<Engine::cXmlElement>();
  auto tag = boost::make_shared<Engine::cXmlElement>();
  tag->setAttribute(L"Path", L"ui/icons.atlas:gem");
  tag->setAttribute(L"Type", L"0");
  log->addChild(L"Tag", tag);
  // The log names just the frame reference, but loading it also brings in the atlas it views. Both
  // stay in the cache under separate keys, as the next two checks show.
  rig.resources().preloadFromLog(log, 0, 1);
  EXPECT_TRUE(rig.resources().isKept("ui/icons.atlas:gem"));
  EXPECT_TRUE(rig.resources().isKept("ui/icons.atlas"));
}

TEST(NullAtlas, ViewOverATextureOwnsItsAtlasAlone) {
  test::GraphicsRig rig(files());
  Engine::cNullAtlas view{Engine::cAtlas::TexturePtr()};
  ASSERT_TRUE(view.getAtlas());
  EXPECT_FALSE(view.getAtlas()->getTexture());
  EXPECT_FALSE(view.isFrameFound());
  // A count of 1 means that neither the manager nor anyone else shares this atlas. It also relies
  // on getAtlas() returning a reference, since a returned copy would count as a second holder.
  EXPECT_EQ(view.getAtlas().use_count(), 1);
}

} // namespace
