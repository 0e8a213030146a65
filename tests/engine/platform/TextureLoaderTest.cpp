// Textures from images in memory: every format at its own size (JPEG opaque),
// the power-of-two fallback and its failure, the managed-pool retry, blank
// textures, damaged images refused with their path; the alpha mask and pixel
// readers, whose failures leave their outputs alone and log one line; and the
// texels of a decoded image drawn 1:1 on OpenGL.
#include "engine/platform/TextureLoader.h"

#include "engine/core/String.h"
#include "engine/platform/D3DGraphics.h"
#include "engine/platform/GraphicsFactory.h"
#include "engine/platform/LastError.h"
#include "host/GfxTexture.h"
#include "host/GlDevice.h"
#include "host/RecordingDevice.h"
#include "support/Display.h"
#include "support/ErrorLog.h"
#include "support/GlWindow.h"
#include "support/GraphicsRig.h"
#include "support/ImageFixtures.h"
#include "support/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::gfx::Pool;
using host::gfx::RecordingDevice;
using host::gfx::Result;
using test::Bytes;
using test::channelDiff;
using TexturePtr = std::shared_ptr<host::gfx::Texture>;

// The text thrown (as an Engine::cString) by call; "(no exception)" otherwise.
const auto loaderThrownText = test::thrownAs<Engine::cString<std::string>>;

// Two flat 8 x 8 blocks, which JPEG keeps almost exactly, with varying alpha.
std::vector<uint32_t> blocks() {
  std::vector<uint32_t> p(16 * 8);
  // Alpha is x * 16 + y * 7 + 1 cut to eight bits: 1 at (0, 0), and 290 & 0xFF = 34 at (15, 7).
  // The colour changes only at x = 8, on the border between two 8 x 8 JPEG blocks, so no block
  // holds an edge that compression would blur.
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      p[y * 16 + x] = ((x * 16 + y * 7 + 1) & 0xFF) << 24 | (x < 8 ? 0xC8281Eu : 0x145ADCu);
  return p;
}

// Answers the device's createTexture records in call order. rfind with position 0 matches only at
// the start of a record, so a record that merely contains the word is left out.
std::vector<std::string> textureCalls(RecordingDevice& device) {
  std::vector<std::string> out;
  for (const std::string& call : device.calls())
    if (call.rfind("createTexture", 0) == 0) out.push_back(call);
  return out;
}

// GoogleTest builds a new fixture for each test, so recorded calls, forced failures and the
// power-of-two setting of one rig do not reach the next test.
class TextureLoader : public ::testing::Test {
protected:
  void SetUp() override { test::errorLogText(); }

  // createTextureFromMemory through the factory interface.
  TexturePtr load(const Bytes& bytes, Engine::cImageInfo* info = nullptr, const std::string& name = "ui/x.png",
                  Pool pool = Pool::Managed) {
    // When creation throws, the return is not reached and the caller's variable is not assigned.
    // Tests that check what happens to an output that already holds a texture therefore call the
    // factory directly.
    TexturePtr texture;
    // Width and height go in as 0, so the size of the texture comes from the image itself.
    Engine::cGraphicsFactory::getInstance()->createTextureFromMemory(bytes.data(), unsigned(bytes.size()), texture,
                                                                       pool, info, 0, 0, name);
    return texture;
  }

  test::GraphicsRig rig;
};

TEST_F(TextureLoader, EveryImageFormatBecomesATextureOfItsOwnSize) {
  const std::vector<uint32_t> pattern = test::testPattern(7, 5);   // odd sizes
  // The JPEG-based formats need this flat picture, because the varied test pattern would not
  // survive lossy compression within a small tolerance.
  const std::vector<uint32_t> flat = blocks();
  struct Case {
    const char* name;
    Bytes bytes;
    // Points at pattern or flat above, which must outlive the table.
    const std::vector<uint32_t>* expected;
    uint32_t width, height;
    int colourTolerance;
    bool opaque;   // the format has no alpha: 255
  };
  // The opaque column follows what the bytes can carry: a 24-bit BMP and a JPEG have no alpha. A
  // JNG compresses its colours as JPEG but keeps a separate alpha, so its colours get the
  // tolerance of 3 while its alpha must match exactly.
  const Case cases[] = {
      {"PNG", test::makePng(7, 5, pattern), &pattern, 7, 5, 0, false},
      {"BMP", test::makeBmp(7, 5, pattern, 24), &pattern, 7, 5, 0, true},
      {"TGA", test::makeTga(7, 5, pattern, 32, false), &pattern, 7, 5, 0, false},
      {"DDS", test::makeDds(7, 5, pattern, test::DdsKind::A8R8G8B8), &pattern, 7, 5, 0, false},
      {"JPEG", test::makeJpeg(16, 8, flat), &flat, 16, 8, 3, true},
      {"JNG", test::makeJng(16, 8, flat, true), &flat, 16, 8, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the records of earlier formats would add up and the count of one below would
    // fail from the second case on.
    rig.recording()->clearCalls();
    Engine::cImageInfo info;
    const TexturePtr texture = load(c.bytes, &info);
    ASSERT_TRUE(texture);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(texture->width(), c.width);
    EXPECT_EQ(texture->height(), c.height);
    // One record means that the first size asked for was accepted, with no fallback or retry. The
    // check has to stop the test, since the next one reads element 0.
    ASSERT_EQ(textureCalls(*rig.recording()).size(), 1u);
    EXPECT_EQ(textureCalls(*rig.recording())[0].rfind("createTexture " + std::to_string(c.width) + "x" +
                                                          std::to_string(c.height) + " Managed -> texture", 0),
              0u);
    // Differences are gathered over the whole image and checked once, so a wrong decoder gives one
    // failure instead of one for each texel.
    int wrongAlpha = 0, worstColour = 0;
    for (size_t i = 0; i < c.expected->size(); ++i) {
      const uint32_t want = (*c.expected)[i], got = texture->pixels()[i];
      // For an opaque format the alpha of the source picture is ignored and 255 is expected.
      wrongAlpha += (got >> 24) != (c.opaque ? 255u : want >> 24);
      worstColour = std::max(worstColour, channelDiff(want, got));
    }
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_LE(worstColour, c.colourTolerance);
  }
}

TEST_F(TextureLoader, DeviceThatRefusesTheSizeGetsPowersOfTwoWithTheImageTopLeft) {
  rig.recording()->setPowerOfTwoOnly(true);
  const std::vector<uint32_t> pattern = test::testPattern(100, 50);
  Engine::cImageInfo info;
  const TexturePtr texture = load(test::makePng(100, 50, pattern), &info);
  ASSERT_TRUE(texture);
  // The info keeps the size of the image, not the 128 x 64 of the texture; a caller needs both to
  // know which part of the texture is covered.
  EXPECT_EQ(info.width, 100u);
  EXPECT_EQ(info.height, 50u);
  // These stop the test on a mismatch because the loop below reads 64 rows of 128 texels.
  ASSERT_EQ(texture->width(), 128u);
  ASSERT_EQ(texture->height(), 64u);
  int wrong = 0;
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 128; ++x) {
      // The two sides use different row lengths: image pixel (99, 49) is pattern[4999] but texel
      // 49 * 128 + 99 = 6371. Texels from column 100 or row 50 on must be zero, so nothing left
      // over shows beside the image.
      const uint32_t want = x < 100 && y < 50 ? pattern[y * 100 + x] : 0u;
      wrong += texture->pixels()[y * 128 + x] != want;
    }
  EXPECT_EQ(wrong, 0);
  // The exact size is tried first, and the second attempt keeps the pool and rounds each side up
  // by itself: 100 to 128 and 50 to 64.
  EXPECT_EQ(textureCalls(*rig.recording()),
            (std::vector<std::string>{"createTexture 100x50 Managed -> D3DERR_INVALIDCALL",
                                      "createTexture 128x64 Managed -> texture " + std::to_string(texture->id())}));

  // A blank texture falls back the same way.
  TexturePtr blank;
  // Null data asks for a blank texture, whose size comes from the last two arguments. Here 30 and
  // 20 both round up to 32.
  Engine::cGraphicsFactory::getInstance()->createTextureFromMemory(nullptr, 0, blank, Pool::Managed, nullptr, 30, 20);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->width(), 32u);
  EXPECT_EQ(blank->height(), 32u);
}

TEST_F(TextureLoader, RefusedFallbackIsReportedAsADeviceError) {
  rig.recording()->setPowerOfTwoOnly(true);
  // The power-of-two attempt is refused as well.
  rig.recording()->failNext(RecordingDevice::Operation::CreateTexture, Result::OutOfVideoMemory, 2);
  // Emptied first, so that the equal text found below can only come from this failure.
  Engine::lastErrorMessage().clear();
  TexturePtr texture;
  const std::string text = loaderThrownText([&] { texture = load(test::makePng(100, 50, test::testPattern(100, 50))); });
  // The reported result is that of the refused fallback, not the D3DERR_INVALIDCALL that an
  // unsupported size gives.
  EXPECT_EQ(text, "Direct3D function call failed\nCreateTexture(...)\nD3DERR_OUTOFVIDEOMEMORY");
  EXPECT_EQ(Engine::lastErrorMessage(), text);
  EXPECT_FALSE(texture);
}

TEST_F(TextureLoader, OutOfVideoMemoryInTheDefaultPoolIsRetriedInTheManagedPool) {
  rig.recording()->failNext(RecordingDevice::Operation::CreateTexture, Result::OutOfVideoMemory);
  // A marker: a failure that the retry makes good must leave the last error message as it was.
  Engine::lastErrorMessage() = "earlier";
  const TexturePtr texture = load(test::makePng(4, 4, test::testPattern(4, 4)), nullptr, "a.png", Pool::Default);
  ASSERT_TRUE(texture);
  // The texture does not have the pool that was asked for, so callers that care about the pool
  // have to read it from the texture.
  EXPECT_EQ(texture->pool(), Pool::Managed);
  EXPECT_EQ(textureCalls(*rig.recording()),
            (std::vector<std::string>{"createTexture 4x4 Default -> D3DERR_OUTOFVIDEOMEMORY",
                                      "createTexture 4x4 Managed -> texture " + std::to_string(texture->id())}));
  EXPECT_EQ(Engine::lastErrorMessage(), "earlier");
}

TEST_F(TextureLoader, BlankTextureIsTransparentBlack) {
  TexturePtr texture;
  Engine::cImageInfo info;
  Engine::cGraphicsFactory::getInstance()->createTextureFromMemory(nullptr, 0, texture, Pool::Managed, &info, 256,
                                                                     256);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 256u);
  EXPECT_EQ(info.width, 256u);
  EXPECT_EQ(info.height, 256u);
  EXPECT_TRUE(std::all_of(texture->pixels(), texture->pixels() + 256 * 256, [](uint32_t p) { return p == 0; }));

  // A size the device cannot make at all is the device's error.
  const std::string text = loaderThrownText([&] {
    // The output still holds the 256 x 256 texture made above. The check after the throw shows
    // that a failed creation empties it instead of leaving the old texture in place.
    Engine::cGraphicsFactory::getInstance()->createTextureFromMemory(nullptr, 0, texture, Pool::Managed, nullptr, 0,
                                                                       16);
  });
  EXPECT_EQ(text, "Direct3D function call failed\nCreateTexture(...)\nD3DERR_INVALIDCALL");
  EXPECT_FALSE(texture);
}

TEST_F(TextureLoader, ImagesThatDoNotDecodeAreRefusedNamingTheirPath) {
  const std::vector<uint32_t> pattern = test::testPattern(9, 6);
  const Bytes png = test::makePng(9, 6, pattern);
  const Bytes jng = test::makeJng(16, 8, blocks(), true);
  // All zero except for the tag at byte 44, so the refusal rests on the tag and not on a readable
  // header.
  Bytes pvr(64, 0);
  std::memcpy(&pvr[44], "PVR!", 4);
  const struct {
    const char* name;
    Bytes bytes;
    // Only the beginning of the expected message; the thrown text may go on after it.
    std::string text;
  } cases[] = {
      {"truncated PNG", Bytes(png.begin(), png.end() - 5), "Image \"ui/x.png\" cannot be loaded: truncated PNG data"},
      {"truncated JNG", Bytes(jng.begin(), jng.begin() + long(jng.size() / 2)),
       "Image \"ui/x.png\" cannot be loaded: truncated JNG data"},
      {"PowerVR", pvr, "Image \"ui/x.png\" cannot be loaded: PowerVR images are not supported"},
      {"noise", Bytes{1, 2, 3, 4, 5, 6, 7, 8}, "Image \"ui/x.png\" cannot be loaded: unknown image format"},
      {"no bytes", Bytes{}, "Image \"ui/x.png\" cannot be loaded: no image data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded again for each case, because the refused image before it has emptied the output.
    TexturePtr texture = load(png);   // an earlier texture in the output goes
    // Has to follow the load above, whose own createTexture record would otherwise break the check
    // that a refused image never reaches the device.
    rig.recording()->clearCalls();
    const uint8_t one = 0;
    // An empty vector may answer a null pointer, and null data means a blank texture. Pointing at
    // a real byte with a size of 0 makes this case an image without data.
    const uint8_t* data = c.bytes.empty() ? &one : c.bytes.data();
    const std::string text = loaderThrownText([&] {
      Engine::cGraphicsFactory::getInstance()->createTextureFromMemory(data, unsigned(c.bytes.size()), texture,
                                                                         Pool::Managed, nullptr, 0, 0, "ui/x.png");
    });
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    EXPECT_EQ(Engine::lastErrorMessage(), text);
    EXPECT_FALSE(texture);
    EXPECT_TRUE(textureCalls(*rig.recording()).empty());
  }
}

TEST(TextureLoaderFiles, AlphaMaskSetsABitForEveryPixelThatIsNotFullyTransparent) {
  // 3 x 2, alpha 0 at (1, 0) only; alpha 1 still counts as solid.
  const std::vector<uint32_t> pixels = {0xFF102030u, 0x00FFFFFFu, 0x01000000u,
                                        0x80405060u, 0xFF000000u, 0x7F7F7F7Fu};
  test::GraphicsConfig config;
  // The images are placed under their paths in the configuration before the rig is built from it.
  config.files = {{"ui/mask.png", test::asText(test::makePng(3, 2, pixels))},
                  {"ui/mask.jpg", test::asText(test::makeJpeg(3, 2, pixels))}};
  test::GraphicsRig own(config);
  Engine::cAlphaMask mask;
  own.graphics().loadAlphaMask("ui/mask.png", mask);
  EXPECT_EQ(mask.width, 3u);
  EXPECT_EQ(mask.height, 2u);
  // Bits run row by row, bit y * width + x, so the transparent pixel (1, 0) is bit 1.
  EXPECT_EQ(mask.bits, (std::vector<bool>{true, false, true, true, true, true}));
  EXPECT_FALSE(mask.isSet(1, 0));
  EXPECT_TRUE(mask.isSet(2, 1));
  // Without a check of x this would read bit 3, which belongs to pixel (0, 1) and is set; false
  // shows that a column past the edge does not run on into the next row.
  EXPECT_FALSE(mask.isSet(3, 0));   // outside

  // A format without alpha is solid everywhere.
  own.graphics().loadAlphaMask("ui/mask.jpg", mask);
  // The same mask is used again, so the bit that was clear for the PNG must be overwritten.
  EXPECT_EQ(mask.bits, std::vector<bool>(6, true));

  std::vector<Engine::cColor> colours;
  unsigned w = 0, h = 0;
  own.graphics().loadImagePixels("ui/mask.png", colours, w, h);
  ASSERT_EQ(w, 3u);
  ASSERT_EQ(h, 2u);
  ASSERT_EQ(colours.size(), 6u);
  // The pixel 0xFF102030 holds alpha, red, green and blue from the top byte down, and each byte is
  // divided by 255: red is 16 / 255, about 0.063.
  EXPECT_FLOAT_EQ(colours[0].r, 0x10 / 255.0f);
  EXPECT_FLOAT_EQ(colours[0].g, 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(colours[0].b, 0x30 / 255.0f);
  EXPECT_FLOAT_EQ(colours[0].a, 1.0f);
  EXPECT_FLOAT_EQ(colours[3].a, 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(colours[5].r, 0x7F / 255.0f);
}

TEST(TextureLoaderFiles, PixelReadersLeaveTheirOutputsAloneWhenTheFileCannotBeRead) {
  test::errorLogText();
  const Bytes png = test::makePng(8, 8, test::testPattern(8, 8));
  Bytes pvr = png;
  pvr[0] = 'x';   // no PNG signature: the PowerVR tag counts
  std::memcpy(&pvr[44], "PVR!", 4);
  test::GraphicsConfig config;
  config.files = {{"ui/empty.png", ""},
                  {"ui/short.png", test::asText(Bytes(png.begin(), png.begin() + 30))},
                  {"ui/noise.png", "not an image at all"},
                  {"ui/tiny.png", "PN"},   // shorter than any signature or tag
                  {"ui/power.pvr", test::asText(pvr)}};
  test::GraphicsRig own(config);
  // The first path is not among the configured files; the others exist but hold nothing that
  // decodes.
  const char* const paths[] = {"ui/missing.png", "ui/empty.png", "ui/short.png",
                               "ui/noise.png",   "ui/tiny.png",  "ui/power.pvr"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    Engine::cAlphaMask mask;
    // A mask with one set and one clear bit, so that resizing, clearing or filling it would each
    // be noticed.
    mask.setSize(2, 1);
    mask.set(0, 0, true);
    // Counting before and after makes the check independent of lines already in the log.
    const size_t before = test::errorLogLines(std::string("loadAlphaMask: \"") + path + "\"");
    own.graphics().loadAlphaMask(path, mask);
    EXPECT_EQ(mask.width, 2u);
    EXPECT_EQ(mask.height, 1u);
    EXPECT_EQ(mask.bits, (std::vector<bool>{true, false}));
    EXPECT_EQ(test::errorLogLines(std::string("loadAlphaMask: \"") + path + "\""), before + 1);

    std::vector<Engine::cColor> colours(1, Engine::cColor(0.5f, 0.5f, 0.5f, 0.5f));
    // Neither value is 8. The 30 bytes of short.png still include the header with its 8 x 8 size,
    // so a reader that stored the size before decoding the rest would show here.
    unsigned w = 7, h = 9;
    const size_t pixelsBefore = test::errorLogLines(std::string("loadImagePixels: \"") + path + "\"");
    own.graphics().loadImagePixels(path, colours, w, h);
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 9u);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].r, 0.5f);
    EXPECT_EQ(test::errorLogLines(std::string("loadImagePixels: \"") + path + "\""), pixelsBefore + 1);
  }
}

TEST(TextureLoaderGl, DecodedImageDrawnOneToOneReproducesItsTexels) {
  QM_REQUIRE_DISPLAY();
  using namespace host::gfx;
  test::GlWindow screen(64, 48, L"texture test");
  ASSERT_EQ(screen.result, Result::Ok) << screen.window.errorText();
  GlDevice& device = screen.device;

  // Odd sizes and a JPEG-free format so every texel is known; a BMP without
  // alpha shows that the opaque alpha reaches the screen too.
  const uint32_t w = 13, h = 7;
  std::vector<uint32_t> texels = test::testPattern(w, h);
  const Bytes bmp = test::makeBmp(w, h, texels, 24);
  TexturePtr texture;
  Engine::cImageInfo info;
  // The loader is built directly on the OpenGL device, without the factory that the tests above go
  // through.
  Engine::cTextureLoader(device).createTextureFromMemory(bmp.data(), unsigned(bmp.size()), texture, Pool::Managed,
                                                         &info, 0, 0, "ui/pattern.bmp");
  ASSERT_TRUE(texture);
  // A larger texture would make the coordinates 0 to 1 span more than the image, and the 1:1
  // comparison would no longer hold.
  ASSERT_EQ(texture->width(), w);

  // Lighting, culling and the depth test are off, so neither a missing light, the winding of the
  // quad nor the depth buffer can change or drop a pixel.
  device.setRenderState(RenderState::Lighting, 0);
  device.setRenderState(RenderState::CullMode, Cull::None);
  device.setRenderState(RenderState::ZEnable, ZBuffer::False);
  // Blending is what makes alpha visible: over the black background a texel with alpha below 255
  // would come out darker than its colour, and one with alpha 0 would be black.
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device.setRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  // One unit is one pixel of the 64 x 48 window, with y growing downwards from the top left
  // corner.
  device.setTransform(TransformState::Projection, test::orthoOffCenterLH(0, 64, 48, 0, -1, 1));
  device.setFvf(0x142);   // position, diffuse, one texture coordinate set
  ASSERT_EQ(device.setTexture(0, texture), Result::Ok);

  // The order and sizes of the members must match the vertex format set above: 12 bytes of
  // position, 4 of colour and 8 of texture coordinates.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  // The quad spans 19.5 to 32.5 across, which covers pixels 20 to 32, 13 in all. At pixel 20 u is
  // 0.5 / 13, the middle of the first texel, so each pixel takes one texel unmixed.
  const float x0 = 20 - 0.5f, y0 = 30 - 0.5f;   // pixel centres on whole numbers
  const Vertex quad[4] = {{x0, y0, 0, 0xFFFFFFFFu, 0, 0},
                          {x0 + w, y0, 0, 0xFFFFFFFFu, 1, 0},
                          {x0 + w, y0 + h, 0, 0xFFFFFFFFu, 1, 1},
                          {x0, y0 + h, 0, 0xFFFFFFFFu, 0, 1}};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  std::shared_ptr<VertexBuffer> vb;
  std::shared_ptr<IndexBuffer> ib;
  ASSERT_EQ(device.createVertexBuffer(sizeof quad, UsageWriteOnly, 0x142, Pool::Managed, vb), Result::Ok);
  ASSERT_EQ(device.createIndexBuffer(sizeof indices, UsageWriteOnly, Pool::Managed, ib), Result::Ok);
  void* p = nullptr;
  ASSERT_EQ(vb->lock(0, 0, 0, p), Result::Ok);
  std::memcpy(p, quad, sizeof quad);
  vb->unlock();
  ASSERT_EQ(ib->lock(0, 0, 0, p), Result::Ok);
  std::memcpy(p, indices, sizeof indices);
  ib->unlock();
  device.setStreamSource(0, vb, sizeof(Vertex));
  device.setIndices(ib, 0);

  // Black is needed for the blending check, since any share of the background then lowers the
  // colour read back.
  ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
  ASSERT_EQ(device.beginScene(), Result::Ok);
  ASSERT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);
  ASSERT_EQ(device.endScene(), Result::Ok);

  std::vector<uint8_t> bitmap;
  // Reads just the 13 x 7 pixels that the quad covers, so bitmap position (0, 0) corresponds to
  // texel (0, 0).
  ASSERT_EQ(device.readBack(20, 30, int(w), int(h), bitmap), Result::Ok);
  int wrong = 0;
  // The expected texel loses its alpha byte before the comparison, because the read-back value
  // holds colour only; alpha has already had its effect through blending.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      wrong += test::rgbAt(bitmap, int(w), int(h), int(x), int(y)) != (texels[y * w + x] & 0xFFFFFFu);
  EXPECT_EQ(wrong, 0);
}

} // namespace
