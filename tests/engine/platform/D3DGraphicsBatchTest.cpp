// The graphics object's textures for the sprite batch and the particle kit:
// texture views (whole images, atlas frames, the system font) lend their
// atlas's texture with the part the image covers (a control on a padded atlas
// samples its own frame's texels), names go through the
// resource manager, particle texture handles keep their views; and on OpenGL a
// control showing an atlas frame, and a particle effect of our effect-file
// format whose texture is an atlas frame, put that frame's texels on screen.
#include "engine/platform/D3DGraphics.h"

#include "engine/platform/NullAtlas.h"
#include "engine/platform/ParticleDevice.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/SystemFont.h"
#include "engine/ui/Control.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextureFrameSource.h"
#include "engine/ui/ParticleRecord.h"
#include "host/FxEffectFile.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"
#include "host/GfxTexture.h"
#include "host/GfxVertexBuffer.h"
#include "host/RecordingDevice.h"
#include "support/Display.h"
#include "support/FxFakes.h"
#include "support/GraphicsRig.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::cSprite;

struct Vertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// An 8 x 4 atlas: a red frame on the left half, a green one on the right; and
// a 40 x 30 blue picture.
test::GraphicsConfig files() {
  std::vector<uint32_t> halves(8 * 4);
  for (size_t i = 0; i < halves.size(); ++i) halves[i] = i % 8 < 4 ? kRed : kGreen;
  test::GraphicsConfig config;
  config.files = {{"ui/icons.atlas",
                   "<atlas texture='ui/icons.png'>"
                   "<f id='red' rect='0 0 3 3' source_size='4 4' source_offset='0 0'/>"
                   "<f id='Green' rect='4 0 7 3' source_size='4 4' source_offset='0 0'/></atlas>"},
                  {"ui/icons.png", test::asText(test::makePng(8, 4, halves))},
                  // 6 x 3: a device that takes only powers of two pads it to 8 x 4.
                  {"ui/odd.atlas",
                   "<atlas texture='ui/odd.png'>"
                   "<f id='left' rect='0 0 2 2' source_size='3 3' source_offset='0 0'/>"
                   "<f id='right' rect='3 0 5 2' source_size='3 3' source_offset='0 0'/></atlas>"},
                  {"ui/odd.png", test::asText(test::makePng(6, 3, std::vector<uint32_t>(6 * 3, kGreen)))},
                  {"ui/logo.png", test::asText(test::makePng(40, 30, std::vector<uint32_t>(40 * 30, 0xFF0000FFu)))}};
  return config;
}

cSprite batchQuad(float x0, float y0, float x1, float y1) {
  cSprite s;
  s.corner[0].x = x0, s.corner[0].y = y0;
  s.corner[1].x = x1, s.corner[1].y = y0;
  s.corner[2].x = x0, s.corner[2].y = y1;
  s.corner[3].x = x1, s.corner[3].y = y1;
  return s;
}

// Draws one sprite in a frame of its own; answers its last vertex (corner 3).
Vertex drawOne(Engine::cD3DGraphics& graphics, const cSprite& sprite, boost::shared_ptr<Engine::cResource> texture) {
  graphics.beginFrame();
  graphics.drawSprite(sprite, std::move(texture), 0);
  graphics.endFrame();
  Vertex v{};
  if (graphics.spriteBatch().frameVertexCount() == 0 && graphics.spriteBatch().batches().empty()) return v;
  std::memcpy(&v, graphics.spriteVertices()->data() + 3 * sizeof(Vertex), sizeof v);
  return v;
}

TEST(D3DGraphicsBatch, TextureViewsLendTheirAtlasTextureAndScales) {
  test::GraphicsRig rig(files());
  // Textures padded to powers of two: the 40 x 30 picture takes 40/64 x 30/32 of its texture.
  rig.recording()->setPowerOfTwoOnly(true);
  Engine::cD3DGraphics& graphics = rig.graphics();
  const auto logo = rig.resources().getTexture("ui/logo.png");
  const auto right = rig.resources().getTexture("ui/odd.atlas:right");
  const Engine::cSystemFont font(L"ab", "");
  ASSERT_TRUE(logo->getAtlas()->getTexture());
  ASSERT_TRUE(font.getAtlas()->getTexture());
  const auto fontView = boost::shared_ptr<Engine::cResource>(const_cast<Engine::cSystemFont*>(&font),
                                                              [](Engine::cResource*) {});

  struct Case {
    const char* name;
    boost::shared_ptr<Engine::cResource> texture;
    std::shared_ptr<host::gfx::Texture> expected;
    float u, v;   // corner 3's coordinates for a sprite whose end is (1, 1)
  } cases[] = {
      {"whole image", logo, logo->getAtlas()->getTexture(), 40.0f / 64.0f, 30.0f / 32.0f},
      // A described frame's coordinates are fractions of its image, as a whole image's are.
      {"atlas frame", right, right->getAtlas()->getTexture(), 6.0f / 8.0f, 3.0f / 4.0f},
      {"system font", fontView, font.getAtlas()->getTexture(), font.getAtlas()->getUScale(),
       font.getAtlas()->getVScale()},
      {"no texture", nullptr, nullptr, 1.0f, 1.0f},
      // An atlas is no texture view: colours only.
      {"atlas itself", rig.resources().getAtlas("ui/icons.atlas"), nullptr, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vertex v = drawOne(graphics, batchQuad(10, 10, 20, 20), c.texture);
    ASSERT_EQ(graphics.spriteBatch().batches().size(), 1u);
    EXPECT_EQ(graphics.spriteBatch().batches().front().texture, c.expected);
    EXPECT_FLOAT_EQ(v.u, c.u);
    EXPECT_FLOAT_EQ(v.v, c.v);
  }
}

TEST(D3DGraphicsBatch, ControlOnAPaddedAtlasSamplesItsFramesTexels) {
  test::GraphicsRig rig(files());
  rig.recording()->setPowerOfTwoOnly(true);
  Engine::cTextureFrameSource source;
  Engine::cFrameSource* previous = Engine::cFrameSource::install(&source);
  struct Case {
    const char* frame;
    float u0, u1;   // the frame's columns in the 8-texel-wide device texture
  } cases[] = {{"ui/odd.atlas:left", 0.0f, 3.0f / 8.0f}, {"ui/odd.atlas:right", 3.0f / 8.0f, 6.0f / 8.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Engine::cControl control;
    control.setSingleFrame(source.findFrame(c.frame));
    ASSERT_TRUE(control.getFrame());
    control.setSize(Engine::cVector2(30, 30));
    control.setPosition(100, 100);
    Engine::cD3DGraphics& graphics = rig.graphics();
    graphics.beginFrame();
    graphics.drawSprite(*control.getSprite(), control.getFrame(), control.getRenderType());
    graphics.endFrame();
    Vertex v[4];
    std::memcpy(v, graphics.spriteVertices()->data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].u, c.u0);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[3].u, c.u1);
    EXPECT_FLOAT_EQ(v[3].v, 3.0f / 4.0f);
  }
  Engine::cFrameSource::install(previous);
}

TEST(D3DGraphicsBatch, SpritesByNameTakeTheManagersTextureView) {
  test::GraphicsRig rig(files());
  Engine::cD3DGraphics& graphics = rig.graphics();
  graphics.beginFrame();
  graphics.drawSpriteByName(batchQuad(0, 0, 8, 8), "UI/Icons.atlas:red", 0);
  graphics.drawSpriteByName(batchQuad(8, 0, 16, 8), "ui/icons.atlas:green", 0);
  graphics.drawSpriteByName(batchQuad(16, 0, 24, 8), "", 0);
  graphics.endFrame();
  const auto red = rig.resources().getTexture("ui/icons.atlas:red");
  // Both frames share the atlas's one texture, so they share a batch; no name draws colours only.
  const auto& batches = graphics.spriteBatch().batches();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches.front().texture, red->getAtlas()->getTexture());
  EXPECT_EQ(batches.front().triangleCount, 4u);
  EXPECT_EQ(batches.back().texture, nullptr);
}

// Each batch is one draw call of the device, counted for the frame the next
// beginFrame presents: frames of one atlas share a call, a texture switch away
// and back costs two more.
TEST(D3DGraphicsBatch, DrawCallsOfAFrameAreItsBatches) {
  test::GraphicsRig rig(files());
  Engine::cD3DGraphics& graphics = rig.graphics();
  graphics.beginFrame();
  graphics.drawSpriteByName(batchQuad(0, 0, 8, 8), "ui/icons.atlas:red", 0);
  graphics.drawSpriteByName(batchQuad(8, 0, 16, 8), "ui/icons.atlas:green", 0);
  graphics.drawSpriteByName(batchQuad(0, 8, 8, 16), "ui/icons.atlas:red", 0);
  graphics.drawSpriteByName(batchQuad(16, 0, 24, 8), "ui/logo.png", 0);
  graphics.drawSpriteByName(batchQuad(24, 0, 32, 8), "ui/icons.atlas:green", 0);
  graphics.endFrame();
  EXPECT_EQ(graphics.getDrawCallsOfLastFrame(), 0u) << "not presented yet";
  graphics.beginFrame();
  EXPECT_EQ(graphics.getDrawCallsOfLastFrame(), 3u);
  graphics.endFrame();
  graphics.beginFrame();
  EXPECT_EQ(graphics.getDrawCallsOfLastFrame(), 0u) << "an empty frame";
  graphics.endFrame();
}

// A colour quad of no area between two pictures of one atlas drew nothing yet
// split their batch: it is left out, unless outlines are drawn (wireframe) or
// a vertex shader may move its corners apart.
TEST(D3DGraphicsBatch, SpritesWithoutAreaCostNoCall) {
  struct Case {
    const char* what;
    cSprite between;
    bool wireframe;
    uint32_t calls;
  };
  // Each lies over both pictures, so neither picture's batch could pass it.
  cSprite bent = batchQuad(4, 4, 4, 12);
  bent.corner[3].x = 5;  // one corner off the column: a triangle's area
  const Case cases[] = {
      {"a point", batchQuad(4, 8, 4, 8), false, 1},
      {"one column", batchQuad(4, 0, 4, 16), false, 1},
      {"one row", batchQuad(0, 8, 8, 8), false, 1},
      {"a quad with area", batchQuad(4, 4, 5, 12), false, 3},
      {"a bent quad with area", bent, false, 3},
      {"a point in wireframe", batchQuad(4, 8, 4, 8), true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::GraphicsRig rig(files());
    Engine::cD3DGraphics& graphics = rig.graphics();
    graphics.setWireframe(c.wireframe);
    graphics.beginFrame();
    graphics.drawSpriteByName(batchQuad(0, 0, 8, 8), "ui/icons.atlas:red", 0);
    graphics.drawSpriteByName(c.between, "", 0);
    graphics.drawSpriteByName(batchQuad(0, 8, 8, 16), "ui/icons.atlas:green", 0);
    graphics.endFrame();
    graphics.beginFrame();
    EXPECT_EQ(graphics.getDrawCallsOfLastFrame(), c.calls);
    graphics.endFrame();
  }
  // The shader's corners are its inputs, not where it draws.
  EXPECT_FALSE(Engine::cSpriteBatch::coversNoArea([] {
    cSprite s = batchQuad(30, 30, 30, 30);
    s.vertexShader = reinterpret_cast<Engine::cVertexShader*>(uintptr_t(1));
    return s;
  }()));
  EXPECT_TRUE(Engine::cSpriteBatch::coversNoArea(batchQuad(30, 30, 30, 30)));
}

TEST(D3DGraphicsBatch, ParticleTextureHandlesKeepTheirViews) {
  test::GraphicsRig rig(files());
  Engine::cParticleDevice adapter(rig.graphics());
  const host::fx::TextureHandle green = adapter.loadTexture("ui/icons.atlas:green");
  const host::fx::TextureHandle logo = adapter.loadTexture("ui/logo.png");
  EXPECT_NE(green, 0u);
  EXPECT_NE(logo, 0u);
  EXPECT_NE(green, logo);
  // A frame the description lacks: no texture. A missing file: the manager's error.
  EXPECT_EQ(adapter.loadTexture("ui/icons.atlas:blue"), 0u);
  EXPECT_EQ(adapter.loadTexture(""), 0u);
  EXPECT_ANY_THROW(adapter.loadTexture("ui/missing.png"));

  const auto atlasTexture = rig.resources().getTexture("ui/icons.atlas:green")->getAtlas()->getTexture();
  host::fx::Quad q{{0, 4, 4, 0}, {0, 0, 4, 4}, 0xFFFFFFFFu};
  adapter.drawQuads(green, host::fx::Blend::Alpha, &q, 1);
  EXPECT_EQ(rig.device().getTexture(0), atlasTexture);

  // A released handle (and one never given out) draws colours only.
  adapter.releaseTexture(green);
  adapter.drawQuads(green, host::fx::Blend::Alpha, &q, 1);
  EXPECT_EQ(rig.device().getTexture(0), nullptr);
  adapter.drawQuads(logo + 100, host::fx::Blend::Alpha, &q, 1);
  EXPECT_EQ(rig.device().getTexture(0), nullptr);
  // A new handle is never a released one.
  EXPECT_NE(adapter.loadTexture("ui/icons.atlas:green"), green);
}

// The graphics object on OpenGL reading its back buffer.
uint32_t pixel(host::gfx::Device& device, int x, int y) {
  std::vector<uint8_t> bitmap;
  EXPECT_EQ(device.readBack(x, y, 1, 1, bitmap), host::gfx::Result::Ok);
  return bitmap.size() >= 3 ? 0xFF000000u | uint32_t(bitmap[2]) << 16 | uint32_t(bitmap[1]) << 8 | bitmap[0]
                            : 0xDEADBEEFu;
}

TEST(D3DGraphicsBatchPixels, ControlShowsItsAtlasFrame) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsRig rig(files(), test::GraphicsRig::Backend::OpenGl);
  ASSERT_TRUE(rig.ready());
  Engine::cTextureFrameSource source;
  Engine::cFrameSource* previous = Engine::cFrameSource::install(&source);

  Engine::cControl control;
  control.setSingleFrame(source.findFrame("ui/icons.atlas:green"));
  ASSERT_TRUE(control.getFrame());
  control.setSize(Engine::cVector2(40, 40));
  control.setPosition(100, 100);

  Engine::cD3DGraphics& graphics = rig.graphics();
  graphics.beginFrame();
  graphics.drawSprite(*control.getSprite(), control.getFrame(), control.getRenderType());
  graphics.endFrame();

  // The green frame fills the control's square (80..120) edge to edge; the red one shows nowhere.
  for (int x : {82, 100, 118}) {
    for (int y : {82, 100, 118}) EXPECT_EQ(pixel(rig.device(), x, y), kGreen) << x << "," << y;
  }
  EXPECT_EQ(pixel(rig.device(), 70, 100), 0xFF000000u);
  EXPECT_EQ(pixel(rig.device(), 130, 100), 0xFF000000u);
  Engine::cFrameSource::install(previous);
}

TEST(D3DGraphicsBatchPixels, ParticleEffectShowsItsTextureFrame) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsRig rig(files(), test::GraphicsRig::Backend::OpenGl);
  ASSERT_TRUE(rig.ready());
  Engine::cD3DGraphics& graphics = rig.graphics();
  // Six still particles of 16 x 16 pixels at one point, tinted white: the
  // green frame's texels, not the whole red-and-green texture.
  test::MemoryFileIO file(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<effect version=\"1\">\n"
      "  <emitter name=\"glow\" texture=\"ui/icons.atlas:green\" burst=\"6\" life=\"10\" size=\"16\" seed=\"3\"/>\n"
      "</effect>\n");
  host::fx::EffectFile* effect = graphics.getParticleLibrary()->loadFile(file);
  ASSERT_NE(effect, nullptr);
  effect->prepare();
  host::fx::Instance* instance = effect->createInstance("glow");
  ASSERT_NE(instance, nullptr);
  instance->emit(200, 150, 0, 0, 0.1f, true);
  instance->advance(0.1f, 0.1f);
  ASSERT_EQ(instance->particleCount(), 6u);

  Engine::cParticleRecord record;
  record.x = 200;
  record.y = 150;
  record.effect = instance;
  graphics.beginFrame();
  graphics.drawParticles(&record);
  graphics.endFrame();
  EXPECT_FALSE(record.changed);

  // The square covers 192..208 x 142..158.
  for (int x : {194, 200, 206}) {
    for (int y : {144, 150, 156}) EXPECT_EQ(pixel(rig.device(), x, y), kGreen) << x << "," << y;
  }
  for (int x : {186, 214}) EXPECT_EQ(pixel(rig.device(), x, 150), 0xFF000000u) << x;
  instance->release();
}

} // namespace
