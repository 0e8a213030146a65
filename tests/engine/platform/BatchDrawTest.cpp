// The batch draw: the states each render flag sets (recorded), the stencil
// pass that sets its own states, the depth a mesh is drawn at, wireframe,
// skinned meshes that read only their own matrices, particle effects placed at
// their control's place (scaled, in full screen, again after a device reset)
// that leave no state behind even when they throw; and, on OpenGL under a
// display, the pixels: colours across a grid, every blend, stencil write then
// test, mirror tiling, wireframe, a lit depth-tested mesh and a skinned mesh.
#include "engine/platform/BatchDraw.h"

#include "engine/platform/Animation.h"
#include "engine/platform/MeshFile.h"
#include "engine/ui/MeshRecord.h"
#include "engine/ui/ParticleRecord.h"
#include "engine/ui/RenderType.h"
#include "engine/ui/Sprite.h"
#include "host/FakeWindow.h"
#include "host/RecordingDevice.h"
#include "host/FxEffectFile.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"
#include "support/AssetWriter.h"
#include "support/BatchScene.h"
#include "support/Display.h"
#include "support/FxFakes.h"
#include "support/GlWindow.h"
#include "support/SpriteQuads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace host::gfx;
using namespace Engine;
using test::channelDiff;
using test::quad;

PresentParams params(uint32_t w, uint32_t h) {
  PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  return p;
}

// The render and stage-0 states in force at each draw, replayed from the
// recording device's log.
struct DrawStates {
  std::map<std::string, uint32_t> states;
  std::string texture;
};

std::vector<DrawStates> statesAtDraws(const RecordingDevice& device, const DeviceState& initial) {
  std::map<std::string, uint32_t> now;
  for (uint32_t i = 0; i < kRenderStateCount; ++i) now[renderStateName(RenderState(i))] = initial.renderStates[i];
  for (uint32_t i = 0; i < kTextureStageStateCount; ++i)
    now[textureStageStateName(TextureStageState(i))] = initial.stageStates[0][i];
  std::string texture = "none";
  std::vector<DrawStates> out;
  for (const std::string& line : device.calls()) {
    std::istringstream in(line);
    std::string verb, name;
    in >> verb;
    if (verb == "renderState") {
      uint32_t v;
      in >> name >> v;
      now[name] = v;
    } else if (verb == "stageState") {
      uint32_t stage, v;
      in >> stage >> name >> v;
      if (stage == 0) now[name] = v;
    } else if (verb == "setTexture") {
      uint32_t stage;
      in >> stage;
      std::getline(in, texture);
      texture = texture.substr(1);
    } else if (verb == "drawIndexedPrimitive" || verb == "drawPrimitive") {
      out.push_back(DrawStates{now, texture});
    }
  }
  return out;
}

// A recording device of 64 x 64 with the scene's states.
struct Recording {
  Recording() : scene((device.create(window, params(64, 64)), device), 64, 64) {
    device.clearCalls();
    initial = device.captureState();
  }
  std::vector<DrawStates> draws() const { return statesAtDraws(device, initial); }
  host::FakeWindow window;
  DeviceState initial;
  RecordingDevice device;
  test::BatchScene scene;
};

TEST(BatchDraw, RenderFlagsSetBlendAlphaTestFilterAndAddressing) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool fullscreen;
    std::map<std::string, uint32_t> expected;
  };
  const Case cases[] = {
      {"no flags", 0, false,
       {{"SrcBlend", Blend::SrcAlpha}, {"DestBlend", Blend::InvSrcAlpha}, {"AlphaBlendEnable", 1},
        {"AlphaTestEnable", 1}, {"AlphaRef", 0}, {"StencilEnable", 0}, {"MagFilter", TextureFilter::Point},
        {"MinFilter", TextureFilter::Point}, {"AddressU", TextureAddress::Clamp}, {"AddressV", TextureAddress::Clamp}}},
      {"no flags in full screen", 0, true,
       {{"MagFilter", TextureFilter::Anisotropic}, {"MinFilter", TextureFilter::Anisotropic}}},
      {"opaque with the high reference", RT_OPAQUE | RT_ALPHA_REF_HIGH, false,
       {{"AlphaRef", 0xA0}, {"AlphaBlendEnable", 0}, {"AlphaTestEnable", 0}}},
      {"destination colour wins over add", RT_BLEND_DESTCOLOR | RT_BLEND_ADD, false,
       {{"SrcBlend", Blend::DestColor}, {"DestBlend", Blend::SrcAlpha}}},
      {"destination colour with point", RT_BLEND_DESTCOLOR_POINT, true,
       {{"SrcBlend", Blend::DestColor}, {"DestBlend", Blend::SrcAlpha}, {"MagFilter", TextureFilter::Point},
        {"MinFilter", TextureFilter::Point}}},
      {"add", RT_BLEND_ADD, false, {{"SrcBlend", Blend::SrcAlpha}, {"DestBlend", Blend::One}}},
      {"multiply", RT_BLEND_MULTIPLY, false, {{"SrcBlend", Blend::Zero}, {"DestBlend", Blend::SrcColor}}},
      {"linear wins over anisotropic", RT_FILTER_LINEAR | RT_FILTER_ANISOTROPIC, false,
       {{"MagFilter", TextureFilter::Linear}, {"MinFilter", TextureFilter::Linear}}},
      {"anisotropic", RT_FILTER_ANISOTROPIC, false,
       {{"MagFilter", TextureFilter::Anisotropic}, {"MinFilter", TextureFilter::Anisotropic}}},
      {"tile mirrors", RT_TILE, false, {{"AddressU", TextureAddress::Mirror}, {"AddressV", TextureAddress::Mirror}}},
      {"stencil test", RT_STENCIL_TEST, false,
       {{"StencilEnable", 1}, {"StencilFunc", Cmp::Equal}, {"StencilRef", 1}, {"StencilPass", StencilOp::Keep}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording r;
    r.scene.setup().fullscreen = c.fullscreen;
    r.scene.setup().scaleX = r.scene.setup().scaleY = 1.6f;
    // A batch with other states first, so every state of the case is really set.
    r.scene.frame([&](cSpriteBatch& b) {
      b.addSprite(quad(0, 0, 8, 8), {}, RT_FILTER_LINEAR | RT_TILE | RT_BLEND_MULTIPLY | RT_ALPHA_REF_HIGH);
      b.addSprite(quad(0, 0, 8, 8), {}, c.flags);
    });
    const std::vector<DrawStates> draws = r.draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& e : c.expected) EXPECT_EQ(draws[1].states.at(e.first), e.second) << e.first;
  }
}

TEST(BatchDraw, StencilWritePassSetsItsOwnStatesAfterAnOpaqueBatch) {
  Recording r;
  const auto texture = r.scene.texture(2, 1, {0x00FFFFFFu, 0xFFFFFFFFu});
  cSpriteBatch::TextureView view{texture};
  r.scene.frame([&](cSpriteBatch& b) {
    b.addSprite(quad(0, 0, 8, 8), {}, RT_OPAQUE | RT_FILTER_LINEAR);
    b.addSprite(quad(0, 0, 64, 64), view, RT_STENCIL_WRITE | RT_TILE);
  });
  const std::vector<DrawStates> draws = r.draws();
  ASSERT_EQ(draws.size(), 3u);   // the opaque batch, the stencil pass, the visible pass
  const auto& pass = draws[1].states;
  EXPECT_EQ(pass.at("StencilEnable"), 1u);
  EXPECT_EQ(pass.at("StencilPass"), StencilOp::Replace);
  EXPECT_EQ(pass.at("StencilFunc"), Cmp::Always);
  EXPECT_EQ(pass.at("AlphaTestEnable"), 1u);
  EXPECT_EQ(pass.at("AlphaFunc"), Cmp::Greater);
  EXPECT_EQ(pass.at("AlphaRef"), 0x88u);
  EXPECT_EQ(pass.at("AlphaBlendEnable"), 1u);
  EXPECT_EQ(pass.at("SrcBlend"), Blend::Zero);
  EXPECT_EQ(pass.at("DestBlend"), Blend::One);
  EXPECT_EQ(pass.at("MagFilter"), TextureFilter::Point);   // its own, not the opaque batch's linear
  EXPECT_EQ(pass.at("AddressU"), TextureAddress::Mirror);
  const auto& visible = draws[2].states;
  EXPECT_EQ(visible.at("StencilEnable"), 0u);
  EXPECT_EQ(visible.at("AlphaRef"), 0u);
  EXPECT_EQ(visible.at("SrcBlend"), Blend::SrcAlpha);
  EXPECT_EQ(visible.at("DestBlend"), Blend::InvSrcAlpha);
  EXPECT_EQ(draws[1].texture, draws[2].texture);
}

TEST(BatchDraw, WireframeDrawsSpritesUntextured) {
  Recording r;
  const auto texture = r.scene.texture(1, 1, {0xFFFF0000u});
  r.scene.setup().wireframe = true;
  r.scene.frame([&](cSpriteBatch& b) { b.addSprite(quad(0, 0, 8, 8), cSpriteBatch::TextureView{texture}, 0); });
  const std::vector<DrawStates> draws = r.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].texture, "none");
}

// A mesh of one quad (two triangles) in format 0x12 (position, normal), facing
// the viewer, from (x0, y0) to (x1, y1) at depth z.
boost::shared_ptr<cMesh> normalQuad(float x0, float y0, float x1, float y1, float z) {
  test::MeshData data;
  data.format = 0x12;
  data.vertexCount = 4;
  data.vertices = test::vertexNormal(x0, y0, z, 0, 0, -1) + test::vertexNormal(x1, y0, z, 0, 0, -1) +
                  test::vertexNormal(x0, y1, z, 0, 0, -1) + test::vertexNormal(x1, y1, z, 0, 0, -1);
  data.indices = {0, 1, 2, 2, 1, 3};   // clockwise on screen (y down): front faces
  const std::string bytes = test::meshFile(data);
  return loadMeshBytes("quad.mesh", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A skinned quad whose vertices are all on bone `bone`, and an animation of
// `tracks` constant tracks, track t translated (30 t, 0).
boost::shared_ptr<cMesh> skinnedQuad(float x0, float y0, float x1, float y1, uint8_t bone) {
  const uint8_t bones[4] = {bone, 0, 0, 0};
  test::MeshData data;
  data.format = 0x111c;
  data.vertexCount = 4;
  data.vertices = test::vertexSkinned(x0, y0, 0, 1, 0, 0, bones, 0, 0, -1, 0, 0) +
                  test::vertexSkinned(x1, y0, 0, 1, 0, 0, bones, 0, 0, -1, 0, 0) +
                  test::vertexSkinned(x0, y1, 0, 1, 0, 0, bones, 0, 0, -1, 0, 0) +
                  test::vertexSkinned(x1, y1, 0, 1, 0, 0, bones, 0, 0, -1, 0, 0);
  data.indices = {0, 1, 2, 2, 1, 3};
  data.skinned = true;
  const std::string bytes = test::meshFile(data);
  return loadMeshBytes("skin.mesh", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

boost::shared_ptr<cAnimation> slidingTracks(int tracks) {
  std::vector<test::AnimationTrack> t(static_cast<size_t>(tracks));
  for (int i = 0; i < tracks; ++i) t[size_t(i)].keys = {{test::translation(30.0f * float(i), 0, 0), 0.0f}};
  const std::string bytes = test::animationFile(1.0f, t);
  return boost::shared_ptr<cAnimation>(new cAnimation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(BatchDraw, SkinnedMeshReadsOnlyTheMatricesOfItsAnimation) {
  Recording r;
  cMeshRecord record;
  record.mesh = skinnedQuad(4, 4, 20, 20, 1);
  record.animation = slidingTracks(3);
  // Two matrices: bones 0 and 1 blend, bone 2 is used as sampled.
  record.previousPose = {test::translation(0, 0, 0), test::translation(100, 0, 0)};
  record.blend = 0.25f;
  r.scene.frame([&](cSpriteBatch& b) { b.addMesh(&record, 0); });
  std::vector<std::string> blendCounts;
  for (const std::string& line : r.device.calls())
    if (line.rfind("blendMatrixCount", 0) == 0) blendCounts.push_back(line);
  EXPECT_EQ(blendCounts, (std::vector<std::string>{"blendMatrixCount 3", "blendMatrixCount 256"}));
  // Matrix 1 blended a quarter towards the previous pose; matrix 2 as sampled.
  // (The recording device does not log matrices, so read the shadow.)
  EXPECT_FLOAT_EQ(r.device.getTransform(worldMatrix(1)).m[3][0], 30.0f * 0.75f + 100.0f * 0.25f);
  EXPECT_FLOAT_EQ(r.device.getTransform(worldMatrix(2)).m[3][0], 60.0f);
  const std::vector<DrawStates> draws = r.draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].states.at("VertexBlend"), VertexBlendMode::Weights3);
  EXPECT_EQ(draws[0].states.at("IndexedVertexBlendEnable"), 1u);
  EXPECT_EQ(r.device.getRenderState(RenderState::VertexBlend), VertexBlendMode::Disable);
  EXPECT_EQ(r.device.getRenderState(RenderState::ZEnable), ZBuffer::False);   // sprite states again
}

TEST(BatchDraw, MeshDepthKeepsTheMiddleAndSqueezesAnyOtherDepthInsideThePlanes) {
  const float nearZ = -8000.0f, farZ = 8000.0f;
  for (float depth : {0.0f, 100.0f, -3999.0f, 4000.0f, -4000.0f}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(cBatchDraw::meshDepth(depth, nearZ, farZ), depth);
  }
  // Control depths of the game: a level's units, the stacked dialogs, and far
  // beyond; in order, and with the last 1000 on either side left for the
  // mesh's own depth.
  const float depths[] = {-1e9f, -40000.0f, -9000.0f, -4001.0f, 4001.0f, 8768.0f, 11000.0f,
                          11001.0f, 12000.0f, 40000.0f, 40001.0f, 1e9f};
  float previous = -7000.0f;
  for (float depth : depths) {
    SCOPED_TRACE(depth);
    const float mapped = cBatchDraw::meshDepth(depth, nearZ, farZ);
    EXPECT_GT(mapped, previous);
    EXPECT_LE(std::fabs(mapped), 7000.0f);
    previous = mapped;
  }
  // No step where the squeeze begins.
  EXPECT_NEAR(cBatchDraw::meshDepth(4001.0f, nearZ, farZ), 4001.0f, 0.01f);
  EXPECT_NEAR(cBatchDraw::meshDepth(-4001.0f, nearZ, farZ), -4001.0f, 0.01f);
}

TEST(BatchDraw, SpriteAfterAMeshDrawsFromTheSpriteBuffersWithSpriteStates) {
  Recording r;
  cMeshRecord record;
  record.mesh = normalQuad(0, 0, 16, 16, 0);
  record.lighting = true;
  const uint32_t triangles = r.scene.frame([&](cSpriteBatch& b) {
    b.addMesh(&record, 0);
    b.addSprite(quad(0, 0, 8, 8), {}, 0);
  });
  EXPECT_EQ(triangles, 4u);
  const std::vector<DrawStates> draws = r.draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].states.at("Lighting"), 1u);
  EXPECT_EQ(draws[0].states.at("ZEnable"), ZBuffer::True);
  EXPECT_EQ(draws[1].states.at("Lighting"), 0u);
  EXPECT_EQ(draws[1].states.at("ZEnable"), ZBuffer::False);
  EXPECT_EQ(draws[1].states.at("CullMode"), Cull::None);
  EXPECT_EQ(r.device.state().stream, r.scene.setup().spriteVertices);
}

TEST(BatchDraw, SecondIndexRangeIsDrawnWithItsOwnBase) {
  Recording r;
  r.scene.frame([&](cSpriteBatch& b) {
    for (int n = 0; n < 5; ++n) b.addSprite(quad(0, 0, 64, 64, 0xFFFFFFFFu, 127), {}, 0);
  });
  std::vector<std::string> lines;
  for (const std::string& line : r.device.calls())
    if (line.rfind("setIndices", 0) == 0 || line.rfind("drawIndexedPrimitive", 0) == 0)
      lines.push_back(line.substr(0, line.find(" fvf")));
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find(" 0"), std::string::npos);
  EXPECT_EQ(lines[1], "drawIndexedPrimitive 0 65536 0 " + std::to_string(4 * 2 * 127 * 127));
  EXPECT_EQ(lines[2].substr(lines[2].rfind(' ')), " 65536");
  EXPECT_EQ(lines[3], "drawIndexedPrimitive 0 16384 " + std::to_string(4 * 6 * 127 * 127) + " " +
                          std::to_string(2 * 127 * 127));
}

// A particle effect of one 16-pixel dot that never moves, drawn through a kit
// device that changes device states as the real kit does (its quads through
// the batch draw, plus states of its own) and may throw half way.
class ParticleRig {
public:
  class KitDevice : public host::fx::Device {
  public:
    explicit KitDevice(ParticleRig& rig) : rig_(rig) {}
    host::fx::TextureHandle loadTexture(const std::string&) override { return 0; }
    void releaseTexture(host::fx::TextureHandle) override {}
    void drawQuads(host::fx::TextureHandle, host::fx::Blend blend, const host::fx::Quad* quads,
                   size_t count) override {
      rig_.quads.assign(quads, quads + count);
      rig_.r.scene.draw().drawQuads(nullptr, blend, quads, count);
      rig_.r.device.setRenderState(RenderState::CullMode, Cull::CW);
      rig_.r.device.setTextureStageState(0, TextureStageState::AddressU, TextureAddress::Wrap);
      if (rig_.throwing) throw std::runtime_error("effect failed");
    }

  private:
    ParticleRig& rig_;
  };

  ParticleRig() : kit(*this), library(host::fx::createLibrary(host::fx::kLibraryVersion, 0)) {
    library->setDevice(&kit);
    test::MemoryFileIO file("<effect version=\"1\"><emitter name=\"dot\" burst=\"1\" life=\"100\"/></effect>");
    host::fx::EffectFile* effect = library->loadFile(file);
    effect->prepare();
    record.effect = effect->createInstance("dot");
  }
  ~ParticleRig() {
    record.effect->release();
    library->shutdown();
    host::fx::destroyLibrary(library);
  }

  // Dot i's centre and edge as drawn.
  float centreX(size_t i = 0) const { return (quads.at(i).x[0] + quads.at(i).x[2]) / 2; }
  float centreY(size_t i = 0) const { return (quads.at(i).y[0] + quads.at(i).y[2]) / 2; }
  float edge(size_t i = 0) const { return quads.at(i).x[1] - quads.at(i).x[0]; }

  Recording r;
  KitDevice kit;
  host::fx::Library* library;
  cParticleRecord record;
  std::vector<host::fx::Quad> quads;
  bool throwing = false;
};

TEST(BatchDraw, ParticleEffectShowsAtItsControlsPlaceWithItsScale) {
  struct Case {
    const char* name;
    bool fullscreen;
    float scaleX, scaleY, offsetX, offsetY;   // the full-screen fit
    float scale, effectOffsetX, effectOffsetY;
    float centreX, centreY, edge;
  };
  const Case cases[] = {
      {"window, scale 1", false, 1, 1, 0, 0, 1, 0, 0, 100, 50, 16},
      {"window, scale 2 with an offset", false, 1, 1, 0, 0, 2, 5, -3, 105, 47, 32},
      // 800 x 600 on 1280 x 1024: 1.6, bars of 32 above and below.
      {"full screen", true, 1.6f, 1.6f, 0, 32, 1, 0, 0, 160, 112, 25.6f},
      {"full screen, scale 2 with an offset", true, 1.6f, 1.6f, 0, 32, 2, 5, -3, 168, 107.2f, 51.2f},
      // The smaller factor scales the effect and its offset.
      {"full screen, unequal factors", true, 1.8f, 1.6f, 240, 0, 1, 10, 0, 436, 80, 25.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleRig rig;
    cBatchDraw::Setup& setup = rig.r.scene.setup();
    setup.fullscreen = c.fullscreen;
    setup.scaleX = c.scaleX;
    setup.scaleY = c.scaleY;
    setup.offsetX = c.offsetX;
    setup.offsetY = c.offsetY;
    rig.record.x = 100;
    rig.record.y = 50;
    rig.record.scale = c.scale;
    rig.record.offsetX = c.effectOffsetX;
    rig.record.offsetY = c.effectOffsetY;
    rig.record.effect->emit(rig.record.x, rig.record.y, 0, 0, 0.01f, true);
    rig.r.scene.draw().drawParticleEffect(rig.record, setup);
    EXPECT_FALSE(rig.record.changed);
    ASSERT_EQ(rig.quads.size(), 1u);
    EXPECT_NEAR(rig.centreX(), c.centreX, 1e-3f);
    EXPECT_NEAR(rig.centreY(), c.centreY, 1e-3f);
    EXPECT_NEAR(rig.edge(), c.edge, 1e-3f);
  }
}

TEST(BatchDraw, ParticleEffectIsPlacedAgainOnlyWhenChangedOrAfterADeviceReset) {
  ParticleRig rig;
  cBatchDraw::Setup& setup = rig.r.scene.setup();
  rig.record.x = 100;
  rig.record.y = 50;
  rig.record.effect->emit(100, 50, 0, 0, 0.01f, true);
  rig.r.scene.draw().drawParticleEffect(rig.record, setup);
  ASSERT_NEAR(rig.centreX(), 100, 1e-3f);

  // A scale set without the changed flag is not seen...
  rig.record.scale = 2;
  rig.r.scene.draw().drawParticleEffect(rig.record, setup);
  EXPECT_NEAR(rig.edge(), 16, 1e-3f);
  // ...until the device objects are made again, in full screen now.
  setup.deviceRecreated = true;
  setup.fullscreen = true;
  setup.scaleX = setup.scaleY = 1.6f;
  setup.offsetY = 32;
  rig.r.scene.draw().drawParticleEffect(rig.record, setup);
  EXPECT_NEAR(rig.edge(), 51.2f, 1e-3f);
  EXPECT_NEAR(rig.centreX(), 160, 1e-3f);
  EXPECT_NEAR(rig.centreY(), 112, 1e-3f);

  // The control's change flag places it too, and is cleared: a dot the
  // control emits at its new place shows there.
  setup.deviceRecreated = false;
  rig.record.x = 200;
  rig.record.changed = true;
  rig.record.effect->emit(200, 50, 0, 0, 0.01f, true);
  rig.r.scene.draw().drawParticleEffect(rig.record, setup);
  EXPECT_FALSE(rig.record.changed);
  ASSERT_EQ(rig.quads.size(), 2u);
  EXPECT_NEAR(rig.centreX(1), 320, 1e-3f);
  EXPECT_NEAR(rig.centreY(1), 112, 1e-3f);
}

TEST(BatchDraw, ParticleEffectLeavesTheDeviceStatesAsItFoundThemEvenWhenItThrows) {
  for (bool throwing : {false, true}) {
    SCOPED_TRACE(throwing ? "throwing" : "normal");
    ParticleRig rig;
    rig.throwing = throwing;
    rig.record.effect->emit(10, 10, 0, 0, 0.01f, true);
    // A sprite batch before the effect leaves its states and buffers in place.
    rig.r.scene.frame([&](cSpriteBatch& b) { b.addSprite(quad(0, 0, 8, 8), {}, RT_BLEND_MULTIPLY); });
    const DeviceState before = rig.r.device.captureState();
    ASSERT_NE(before.renderStates[uint32_t(RenderState::CullMode)], Cull::CW);
    if (throwing)
      EXPECT_THROW(rig.r.scene.draw().drawParticleEffect(rig.record, rig.r.scene.setup()), std::runtime_error);
    else
      rig.r.scene.draw().drawParticleEffect(rig.record, rig.r.scene.setup());
    ASSERT_EQ(rig.quads.size(), 1u);   // the kit did draw and change states
    const DeviceState after = rig.r.device.captureState();
    EXPECT_TRUE(after.renderStates == before.renderStates);
    EXPECT_TRUE(after.stageStates == before.stageStates);
    EXPECT_EQ(after.textures[0], before.textures[0]);
    EXPECT_EQ(after.fvf, before.fvf);
    // Sprites drawn after the effect find their own buffers bound.
    EXPECT_EQ(after.stream, rig.r.scene.setup().spriteVertices);
    EXPECT_EQ(after.indices, rig.r.scene.setup().spriteIndices);
  }
}

// ---------------------------------------------------------------------------
// Pixels on OpenGL.

struct GlScene : test::GlWindow {
  explicit GlScene(uint32_t w = 64, uint32_t h = 64) : GlWindow(w, h, L"BatchDraw test") {
    if (result == Result::Ok) scene = std::make_unique<test::BatchScene>(device, w, h);
  }
  std::unique_ptr<test::BatchScene> scene;
};

#define QM_GL_SCENE(name)                                   \
  QM_REQUIRE_DISPLAY();                                     \
  GlScene name;                                             \
  ASSERT_EQ(name.result, Result::Ok) << name.window.errorText()

TEST(BatchDrawPixels, ColoursInterpolateAcrossAGrid) {
  QM_GL_SCENE(gl);
  cSprite s = quad(0, 0, 64, 64, 0, 4);
  s.corner[0].color = 0xFFFF0000u;
  s.corner[1].color = 0xFF00FF00u;
  s.corner[2].color = 0xFF0000FFu;
  s.corner[3].color = 0xFFFFFFFFu;
  gl.scene->frame([&](cSpriteBatch& b) { b.addSprite(s, {}, 0); });
  struct Probe {
    int x, y;
    uint32_t expected;
  };
  // Bilinear between the corners: fx = (x + 0.5) / 64.
  auto expect = [](int x, int y) {
    const float fj = (float(x) + 0.5f) / 64.0f, fi = (float(y) + 0.5f) / 64.0f;
    const float r = (1 - fi) * (1 - fj) + fi * fj, g = (1 - fi) * fj + fi * fj, b = fi * (1 - fj) + fi * fj;
    return uint32_t(r * 255 + 0.5f) << 16 | uint32_t(g * 255 + 0.5f) << 8 | uint32_t(b * 255 + 0.5f);
  };
  for (const Probe& p : {Probe{0, 0, 0}, Probe{63, 0, 0}, Probe{32, 32, 0}, Probe{10, 50, 0}, Probe{63, 63, 0}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_LE(channelDiff(gl.pixel(p.x, p.y), expect(p.x, p.y)), 3);
  }
}

TEST(BatchDrawPixels, EachBlendModeMixesAsItsFactorsSay) {
  QM_GL_SCENE(gl);
  const uint32_t back = 0xFF406080u;
  const uint32_t src = 0x80FF2000u;   // alpha 128
  auto mix = [](float s, float d, float sf, float df) {
    const float v = s * sf + d * df;
    return uint32_t(std::min(1.0f, v) * 255.0f + 0.5f);
  };
  struct Case {
    const char* name;
    uint32_t flags;
    int srcFactor, destFactor;   // 0 zero, 1 one, 2 src alpha, 3 inv src alpha, 4 dest colour, 5 src colour
  };
  const Case cases[] = {
      {"alpha", 0, 2, 3},           {"add", RT_BLEND_ADD, 2, 1},           {"multiply", RT_BLEND_MULTIPLY, 0, 5},
      {"dest colour", RT_BLEND_DESTCOLOR, 4, 2}, {"opaque", RT_OPAQUE, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gl.scene->frame([&](cSpriteBatch& b) { b.addSprite(quad(0, 0, 64, 64, src), {}, c.flags); }, back);
    uint32_t expected = 0;
    const float a = float(src >> 24) / 255.0f;
    for (int shift : {16, 8, 0}) {
      const float s = float((src >> shift) & 0xFF) / 255.0f, d = float((back >> shift) & 0xFF) / 255.0f;
      auto factor = [&](int f) {
        switch (f) {
          case 0: return 0.0f;
          case 1: return 1.0f;
          case 2: return a;
          case 3: return 1.0f - a;
          case 4: return d;
          default: return s;
        }
      };
      // RT_OPAQUE: no blending at all, the source as it is.
      expected |= (c.flags & RT_OPAQUE ? uint32_t(s * 255 + 0.5f) : mix(s, d, factor(c.srcFactor), factor(c.destFactor)))
                  << shift;
    }
    EXPECT_LE(channelDiff(gl.pixel(32, 32), expected), 2) << std::hex << gl.pixel(32, 32) << " " << expected;
  }
}

TEST(BatchDrawPixels, StencilWriteThenTestLimitsTheLaterBatch) {
  QM_GL_SCENE(gl);
  // Left texel transparent, right texel opaque white: only the right half
  // passes 0x88 and marks the stencil.
  const auto texture = gl.scene->texture(2, 1, {0x00FFFFFFu, 0xFFFFFFFFu});
  gl.scene->frame([&](cSpriteBatch& b) {
    b.addSprite(quad(0, 0, 4, 4, 0xFF00FF00u), {}, RT_OPAQUE);   // an opaque batch first
    b.addSprite(quad(0, 0, 64, 64), cSpriteBatch::TextureView{texture}, RT_STENCIL_WRITE);
    b.addSprite(quad(0, 0, 64, 64, 0xFF0000FFu), {}, RT_STENCIL_TEST);
  });
  EXPECT_EQ(gl.pixel(48, 32), 0x0000FFu);   // right: marked, so the blue quad shows
  EXPECT_EQ(gl.pixel(16, 32), 0x000000u);   // left: neither the texture nor the blue quad
  std::vector<float> depth;
  std::vector<uint8_t> stencil;
  ASSERT_EQ(gl.device.readDepthStencil(0, 32, 64, 1, depth, stencil), Result::Ok);
  EXPECT_EQ(stencil[16], 0);
  EXPECT_EQ(stencil[48], 1);
}

TEST(BatchDrawPixels, TileMirrorsTheTextureAndClampOtherwise) {
  QM_GL_SCENE(gl);
  const auto texture = gl.scene->texture(2, 1, {0xFFFF0000u, 0xFF0000FFu});   // red, blue
  cSprite s = quad(0, 0, 64, 8);
  s.uEnd = 4.0f;   // four copies, one texel = 8 pixels
  for (uint32_t flags : {uint32_t(RT_TILE), 0u}) {
    SCOPED_TRACE(flags ? "mirror" : "clamp");
    gl.scene->frame([&](cSpriteBatch& b) { b.addSprite(s, cSpriteBatch::TextureView{texture}, flags); });
    const uint32_t mirror[8] = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
    const uint32_t clamp[8] = {0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    for (int t = 0; t < 8; ++t) EXPECT_EQ(gl.pixel(t * 8 + 4, 4), (flags ? mirror : clamp)[t]) << t;
  }
}

TEST(BatchDrawPixels, WireframeOutlinesSpritesInTheirVertexColour) {
  QM_GL_SCENE(gl);
  const auto texture = gl.scene->texture(1, 1, {0xFFFF0000u});
  gl.device.setRenderState(RenderState::FillMode, Fill::Wireframe);
  gl.scene->setup().wireframe = true;
  gl.scene->frame([&](cSpriteBatch& b) { b.addSprite(quad(8, 8, 48, 48), cSpriteBatch::TextureView{texture}, 0); });
  gl.device.setRenderState(RenderState::FillMode, Fill::Solid);
  EXPECT_EQ(gl.pixel(40, 20), 0u);   // inside, off the diagonal: not filled
  bool edge = false;
  for (int y = 6; y <= 10; ++y) edge = edge || gl.pixel(32, y) == 0xFFFFFFu;
  EXPECT_TRUE(edge) << "no white outline near the top edge";
}

TEST(BatchDrawPixels, LitMeshesAreDepthTested) {
  QM_GL_SCENE(gl);
  gl.scene->lightColor = ColorValue{0.5f, 0.5f, 0.5f, 1};
  cMeshRecord near, far;
  near.mesh = normalQuad(0, 0, 40, 64, 100);   // greater depth: in front
  far.mesh = normalQuad(20, 0, 64, 64, -100);
  for (cMeshRecord* r : {&near, &far}) {
    r->lighting = true;
    r->material.diffuse = ColorValue{1, 0, 0, 1};
  }
  far.material.diffuse = ColorValue{0, 1, 0, 1};
  gl.scene->frame([&](cSpriteBatch& b) {
    b.addMesh(&near, 0);
    b.addMesh(&far, 0);   // drawn later, but behind where they overlap
  });
  EXPECT_LE(channelDiff(gl.pixel(10, 32), 0x800000u), 3) << std::hex << gl.pixel(10, 32);
  EXPECT_LE(channelDiff(gl.pixel(30, 32), 0x800000u), 3) << std::hex << gl.pixel(30, 32);
  EXPECT_LE(channelDiff(gl.pixel(50, 32), 0x008000u), 3) << std::hex << gl.pixel(50, 32);
}

TEST(BatchDrawPixels, SkinnedMeshFollowsItsBonesAndSkipsUnknownOnes) {
  QM_GL_SCENE(gl);
  cMeshRecord moved, unknown;
  moved.mesh = skinnedQuad(2, 2, 18, 18, 1);        // bone 1: 30 pixels right
  moved.animation = slidingTracks(2);
  unknown.mesh = skinnedQuad(2, 40, 18, 56, 7);     // bone 7: not in the animation
  unknown.animation = moved.animation;
  gl.scene->frame([&](cSpriteBatch& b) {
    b.addMesh(&moved, 0);
    b.addMesh(&unknown, 0);
  });
  EXPECT_EQ(gl.pixel(40, 10), 0xFFFFFFu);
  EXPECT_EQ(gl.pixel(10, 10), 0u);
  for (int x : {10, 40}) EXPECT_EQ(gl.pixel(x, 48), 0u) << x;   // collapsed, not drawn with a stale matrix
}

} // namespace
