// Atlases: frames from a description's rects, sizes and offsets (ids in any
// letter case, later ids replacing earlier ones, missing numbers as 0); the
// whole image of a plain atlas; the scales and half texels of a device that
// gives larger textures; device data let go and made again; and the failures
// that pass out with nothing kept.
#include "engine/platform/Atlas.h"

#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "host/GfxTexture.h"
#include "host/RecordingDevice.h"
#include "support/GraphicsRig.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::cAtlasFrame;

// Encodes the same pattern that the pixel check in the first test recomputes, so a loaded texture
// can be compared with its source.
std::string png(uint32_t w, uint32_t h) { return test::asText(test::makePng(w, h, test::testPattern(w, h))); }

// Rect numbers are inclusive, so '0 0 63 63' covers 64 pixels, and they may be split by spaces or
// commas. The second 'twice' sits in an element that isn't called frame, which shows that the
// element name doesn't matter.
const char* const kIcons =
    "<atlas texture='ui/icons.png'>"
    "<frame id='Coin' rect='0 0 63 63' source_size='64 64' source_offset='0 0' rotated='0'/>"
    "<frame id='gem' rect='2,3,61,62' source_size='64 64' source_offset='2 3'/>"
    "<frame id='twice' rect='0 0 9 9' source_size='10 10' source_offset='0 0'/>"
    "<other id='twice' rect='10 0 19 9' source_size='10 10' source_offset='0 0'/>"
    "<frame id='bare'/>"
    "<frame rect='1 1 1 1'/>"
    "</atlas>";

// Each failing file breaks at a different stage. The first 40 bytes of bad.png hold the PNG
// signature and the whole header chunk, so it is recognised as PNG and then runs out of data.
// broken.atlas is malformed XML, while lost.atlas parses but names an image that isn't in the
// list.
test::GraphicsConfig atlasFiles() {
  test::GraphicsConfig config;
  config.files = {{"ui/icons.atlas", kIcons},
                  {"ui/icons.png", png(128, 64)},
                  {"ui/wide.png", png(100, 50)},
                  {"ui/bad.png", png(8, 8).substr(0, 40)},
                  {"ui/broken.atlas", "<atlas texture='ui/icons.png'><frame"},
                  {"ui/lost.atlas", "<atlas texture='ui/none.png'/>"}};
  return config;
}

// Expected values go in this order: the four edges, the source size, then the left, top, right and
// bottom trims. Comparison is exact, which suits whole numbers.
void expectFrame(const cAtlasFrame& f, const std::vector<float>& want) {
  const std::vector<float> got = {f.left,      f.top,          f.right,   f.bottom,  f.sourceWidth,
                                  f.sourceHeight, f.trimLeft, f.trimTop, f.trimRight, f.trimBottom};
  EXPECT_EQ(got, want);
}

TEST(Atlas, DescriptionFramesComeFromRectsSourceSizesAndOffsets) {
  test::GraphicsRig rig(atlasFiles());
  // The path has capitals and no suffix, yet it must reach the lower-case file and be read as a
  // description.
  const auto atlas = rig.resources().getAtlas("UI/Icons.atlas");
  EXPECT_EQ(atlas->getType(), Engine::eResourceAtlas);
  EXPECT_TRUE(atlas->isXmlAtlas());
  EXPECT_EQ(atlas->getName(), "ui/icons.png");   // the image, not the description
  EXPECT_EQ(atlas->getImageWidth(), 128);
  EXPECT_EQ(atlas->getImageHeight(), 64);
  EXPECT_EQ(atlas->getTextureWidth(), 128);
  EXPECT_FLOAT_EQ(atlas->getUScale(), 1.0f);
  EXPECT_FLOAT_EQ(atlas->getHalfTexelU(), 0.5f / 128);
  EXPECT_FLOAT_EQ(atlas->getHalfTexelV(), 0.5f / 64);
  ASSERT_TRUE(atlas->getTexture());
  EXPECT_EQ(atlas->getTexture()->pixels()[1], test::testPattern(128, 64)[1]);

  // Right and bottom are the rect's last pixel plus one, and the far trims are what remains of the
  // source size. For gem, 61 + 1 = 62 gives a width of 60, so the right trim is 64 - 2 - 60 = 2
  // and the bottom one 64 - 3 - 60 = 1. With everything 0 the frame is still one pixel wide, hence
  // the trims of 0 - 0 - 1 = -1.
  const struct {
    const char* id;
    std::vector<float> frame;
  } cases[] = {
      {"coin", {0, 0, 64, 64, 64, 64, 0, 0, 0, 0}},
      {"COIN", {0, 0, 64, 64, 64, 64, 0, 0, 0, 0}},   // ids in any letter case
      {"Gem", {2, 3, 62, 63, 64, 64, 2, 3, 2, 1}},
      {"twice", {10, 0, 20, 10, 10, 10, 0, 0, 0, 0}},   // the later child wins
      {"bare", {0, 0, 1, 1, 0, 0, 0, 0, -1, -1}},        // numbers missing: 0
      {"", {1, 1, 2, 2, 0, 0, 0, 0, -1, -1}},            // no id: the empty id
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    cAtlasFrame frame;
    ASSERT_TRUE(atlas->getFrame(c.id, frame));
    expectFrame(frame, c.frame);
  }
  cAtlasFrame untouched;
  // A marker value: a failed lookup must not write to the caller's frame.
  untouched.left = 7;
  EXPECT_FALSE(atlas->getFrame("missing", untouched));
  EXPECT_EQ(untouched.left, 7);
  // Six children give five frames because the two 'twice' entries share one.
  EXPECT_EQ(atlas->getFrames().size(), 5u);
  // The description has its own cache entry beside the atlas's.
  EXPECT_TRUE(rig.resources().isKept("ui/icons.atlas>xml_atlas"));
  EXPECT_TRUE(rig.resources().isKept("ui/icons.atlas"));
}

TEST(Atlas, PlainImageAnswersItsWholeRectangleForAnyId) {
  test::GraphicsRig rig(atlasFiles());
  const auto atlas = rig.resources().getAtlas("ui/wide.png>null_atlas");
  EXPECT_FALSE(atlas->isXmlAtlas());
  EXPECT_EQ(atlas->getName(), "ui/wide.png");
  for (const char* id : {"", "anything"}) {
    SCOPED_TRACE(id);
    cAtlasFrame frame;
    ASSERT_TRUE(atlas->getFrame(id, frame));
    // Right and bottom are the last pixel here, 99 and 49, not one past it as in a description's
    // frames.
    expectFrame(frame, {0, 0, 99, 49, 100, 50, 0, 0, 0, 0});
  }
}

TEST(Atlas, LargerTextureGivesTheCoveredPartAndItsHalfTexels) {
  test::GraphicsRig rig(atlasFiles());
  // Must come before the atlas is loaded, as the texture's size is settled when it is created: 100
  // x 50 becomes 128 x 64.
  rig.recording()->setPowerOfTwoOnly(true);
  const auto atlas = rig.resources().getAtlas("ui/wide.png>null_atlas");
  EXPECT_EQ(atlas->getImageWidth(), 100);
  EXPECT_EQ(atlas->getImageHeight(), 50);
  EXPECT_EQ(atlas->getTextureWidth(), 128);
  EXPECT_EQ(atlas->getTextureHeight(), 64);
  EXPECT_FLOAT_EQ(atlas->getUScale(), 100.0f / 128);
  EXPECT_FLOAT_EQ(atlas->getVScale(), 50.0f / 64);
  // Half texels follow the texture's size, not the image's 100 x 50.
  EXPECT_FLOAT_EQ(atlas->getHalfTexelU(), 0.5f / 128);
  EXPECT_FLOAT_EQ(atlas->getHalfTexelV(), 0.5f / 64);
}

TEST(Atlas, DeviceDataIsLetGoAndMadeAgainWithTheFramesKept) {
  test::GraphicsRig rig(atlasFiles());
  const auto atlas = rig.resources().getAtlas("ui/icons.atlas");
  // Held weakly, since a shared pointer here would keep the texture alive and expired() could
  // never become true.
  std::weak_ptr<host::gfx::Texture> first = atlas->getTexture();
  rig.resources().releaseDeviceData();
  EXPECT_FALSE(atlas->getTexture());
  EXPECT_TRUE(first.expired());
  atlas->releaseDeviceData();   // nothing to let go: nothing happens

  atlas->restoreDeviceData();
  ASSERT_TRUE(atlas->getTexture());
  EXPECT_EQ(atlas->getTexture()->width(), 128u);
  EXPECT_TRUE(atlas->isXmlAtlas());
  cAtlasFrame frame;
  EXPECT_TRUE(atlas->getFrame("gem", frame));
  EXPECT_EQ(frame.right, 62);
}

TEST(Atlas, FailuresPassOutAndKeepNothing) {
  test::GraphicsRig rig(atlasFiles());
  const struct {
    const char* name;
    const char* path;
    const char* text;   // null: any exception
  } cases[] = {
      {"image missing", "ui/none.png>null_atlas", "File \"ui/none.png\" not found."},
      {"description's image missing", "ui/lost.atlas", "File \"ui/none.png\" not found."},
      {"image truncated", "ui/bad.png>null_atlas", "Image \"ui/bad.png\" cannot be loaded: truncated PNG data"},
      {"description read as an image", "ui/icons.atlas>null_atlas",
       "Image \"ui/icons.atlas\" cannot be loaded: unknown image format"},
      {"description malformed", "ui/broken.atlas", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a marker, so a load that doesn't throw fails the comparison in every row.
    std::string text = "(no exception)";
    try {
      rig.resources().getAtlas(c.path);
    } catch (const std::string& thrown) {
      text = thrown;
    } catch (...) {
      text = "(other exception)";
    }
    if (c.text)
      EXPECT_EQ(text, c.text);
    else
      EXPECT_NE(text, "(no exception)");
    // For the rows without a suffix this path is the description's own cache key, so a description
    // that parsed must not stay behind when its image fails.
    EXPECT_FALSE(rig.resources().isKept(c.path));
  }
}

} // namespace
