// The graphics object's device set-up on the recording device: the default
// states and matrices in the order they reach the device, mesh lighting and
// the sprite states after it, the coordinate mapping, the sprite buffers, the
// static buffers and vertex shaders it makes for resources, and the overlay
// text. On the OpenGL device: a 1:1 point-filtered quad through the
// projection keeps its texels exactly, and the statistics text shows.
#include "engine/platform/D3DGraphics.h"

#include "engine/core/String.h"
#include "engine/platform/HostDeviceBuffer.h"
#include "engine/platform/LastError.h"
#include "engine/platform/MeshTex.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/VertexShader.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/GlDevice.h"
#include "host/RecordingDevice.h"
#include "host/SdlWindow.h"
#include "support/AssetWriter.h"
#include "support/Display.h"
#include "support/ErrorLog.h"
#include "support/GlRig.h"
#include "support/GraphicsStores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using host::gfx::RecordingDevice;
using host::gfx::Result;

// The graphics object with its device reachable and a drawing step of the
// test's own where the batch draw will go.
class StatesGraphics : public Engine::cD3DGraphics {
public:
  StatesGraphics(const Engine::cApplicationParams& params, std::unique_ptr<host::gfx::Device> device,
                 host::Clock& clock)
      : cD3DGraphics(params, std::move(device), clock) {}

  using cD3DGraphics::device;
  using cD3DGraphics::initDeviceStates;

  // Runs in place of the batch drawing in each frame until it is replaced. Tests store lambdas
  // that capture locals by reference, so no further frame may begin once those locals are gone,
  // unless draw is cleared first.
  std::function<void()> draw;

protected:
  // The base drawing is not called, so what a test sees on the device between its own calls does
  // not include queued sprites. The check is needed because calling an empty std::function throws.
  void drawBatches() override {
    if (draw) draw();
  }
};

// A window on a desktop of the given size, the recording device and a fake clock.
struct Rig {
  // The stores are filled before the body runs, and the graphics object is not made here but in
  // start(), so the configuration is in place by the time its constructor could read it.
  explicit Rig(test::GraphicsConfig config = {}, host::Size desktop = {1280, 1024}) : stores(std::move(config)) {
    window.setDesktop(desktop, host::Rect{0, 0, desktop.width, desktop.height});
    window.create(L"test", true);
    params.window = &window;
  }

  // The raw pointer is taken before the move empties owned. It stays valid as long as the graphics
  // object that receives the device.
  StatesGraphics& start() {
    auto owned = std::make_unique<RecordingDevice>();
    device = owned.get();
    graphics = std::make_unique<StatesGraphics>(params, std::move(owned), clock);
    return *graphics;
  }

  // The device's log from the first line that starts with from.
  std::vector<std::string> callsFrom(const std::string& from) const {
    // compare() looks at no more than the first from.size() characters, so this is a prefix match
    // and a shorter line simply fails it. Without a match the result is empty, not the whole log.
    const std::vector<std::string>& calls = device->calls();
    auto it = calls.begin();
    while (it != calls.end() && it->compare(0, from.size(), from) != 0) ++it;
    return std::vector<std::string>(it, calls.end());
  }

  // The order of the members matters. They are destroyed in reverse, so graphics goes first, while
  // the window, clock, parameters and stores it was built with still exist.
  test::GraphicsStores stores;
  host::FakeWindow window;
  host::FakeClock clock;
  Engine::cApplicationParams params;
  RecordingDevice* device = nullptr;   // owned by graphics
  std::unique_ptr<StatesGraphics> graphics;
};

test::GraphicsConfig fullscreenOn() {
  test::GraphicsConfig config;
  config.settings.push_back({"graphics", "fullscreen", "1"});
  return config;
}

// The expected values stand row by row. Vectors multiply from the left, so a translation is in the
// last row, elements 12 to 14.
void expectMatrixNear(const Engine::cMatrix& actual, const float (&expected)[16], float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected[r * 4 + c], tolerance) << r << "," << c;
}

TEST(D3DGraphics, DefaultStatesReachTheDeviceInOrderAndOnlyOnce) {
  Rig rig;
  StatesGraphics& g = rig.start();
  // States at Direct3D's defaults already (BlendOp Add, AlphaRef 0, ColorOp
  // Modulate, TexCoordIndex 0) are not sent.
  const std::vector<std::string> expected = {
      "renderState AlphaBlendEnable 1",
      "renderState AlphaTestEnable 1",
      "renderState SrcBlend 5",
      "renderState DestBlend 6",
      "renderState AlphaFunc 5",
      "renderState Lighting 0",
      "renderState CullMode 1",
      "renderState ZEnable 0",
      "renderState ZWriteEnable 0",
      "stageState 0 AlphaOp 4",
      "stageState 0 AlphaArg1 0",
      "stageState 0 AlphaArg2 2",
      "stageState 0 ColorArg1 0",
      "stageState 0 ColorArg2 2",
      "stageState 0 AddressU 3",
      "stageState 0 AddressV 3",
      "setMaterial diffuse 1 1 1 1 ambient 1 1 1 1 specular 1 1 1 1 emissive 1 1 1 1 power 7",
      "transform Projection",
      "transform View",
      "transform World 0",
  };
  // Starting at the first render state skips whatever the constructor sent before it. The
  // comparison runs to the end of the log, so an extra call after the world matrix fails as well.
  EXPECT_EQ(rig.callsFrom("renderState"), expected);

  // Set up again on the same device: every value is in place, nothing is sent.
  rig.device->clearCalls();
  g.initDeviceStates();
  // rfind with position 0 gives 0 when the line starts with the word and npos otherwise. Three
  // misses add up to 3 * npos in wrapping unsigned arithmetic, while one hit leaves 2 * npos, a
  // different value. Transform lines pass, since the matrices may be sent again.
  for (const std::string& call : rig.device->calls())
    EXPECT_EQ(call.rfind("renderState", 0) + call.rfind("stageState", 0) + call.rfind("setMaterial", 0),
              3 * std::string::npos)
        << call;

  // After a device reset the states went back to the defaults and are sent again.
  g.requestModeChange(true);
  // The log is cleared after the request, so the states looked for below must have been sent
  // during the frame that follows.
  rig.device->clearCalls();
  g.beginFrame();
  g.endFrame();
  const std::vector<std::string> afterReset = rig.callsFrom("renderState");
  // The size check keeps the iterator range below inside the log. The frame may send more calls
  // after the defaults, so just the first ones are compared.
  ASSERT_GE(afterReset.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(afterReset.begin(), afterReset.begin() + expected.size()), expected);
}

TEST(D3DGraphics, WindowProjectionMapsTheDrawingSpaceOntoClipSpace) {
  Rig rig;
  StatesGraphics& g = rig.start();
  // Hand-computed: 2/800, 2/(0 - 600), 1/16000; last row (-1, 1, 0.5, 1).
  const float projection[16] = {0.0025f, 0, 0, 0, 0, -1.0f / 300.0f, 0, 0, 0, 0, 1.0f / 16000.0f, 0, -1, 1, 0.5f, 1};
  // Traced for the point (400, 600): x is 400 * 0.0025 - 1 = 0, the middle, and y is 600 *
  // (-1/300) + 1 = -1, the bottom edge. A depth of 0 lands at 0.5.
  expectMatrixNear(g.getProjection(), projection, 1e-7f);
  // The view is the identity, so the product equals the projection, but it is handed out
  // transposed: the translation -1, 1, 0.5 moves from the last row to the last column. Code that
  // takes this matrix must not transpose it again.
  const float transposed[16] = {0.0025f, 0, 0, -1, 0, -1.0f / 300.0f, 0, 1, 0, 0, 1.0f / 16000.0f, 0.5f, 0, 0, 0, 1};
  expectMatrixNear(g.getViewProjection(), transposed, 1e-7f);
  EXPECT_EQ(g.getView(), Engine::cMatrix::identity());
  EXPECT_EQ(g.getScreenTransform(), Engine::cMatrix::identity());
  // The device holds exactly these matrices.
  const host::gfx::Matrix& onDevice = g.device().getTransform(host::gfx::TransformState::Projection);
  EXPECT_EQ(std::memcmp(onDevice.m, g.getProjection().m, sizeof onDevice.m), 0);
  EXPECT_EQ(g.device().getTransform(host::gfx::TransformState::World), host::gfx::Matrix::identity());
}

TEST(D3DGraphics, FullScreenMatricesAndMappingFollowTheFit) {
  struct Case {
    const char* name;
    host::Size desktop;
    float scaleX, scaleY, offsetX, offsetY;   // the fit, as the screen transform must carry it
  };
  // The drawing space is 800 x 600 and the smaller ratio wins. For 1280 x 1024 that is min(1.6,
  // 1.707) = 1.6, giving a height of 960 and 64 spare pixels, 32 on each side. For 1920 x 1080 it
  // is min(2.4, 1.8) = 1.8, giving a width of 1440 and bars of 240.
  const Case cases[] = {
      {"1280 x 1024: bars above and below", {1280, 1024}, 1.6f, 1.6f, 0.0f, 32.0f},
      {"1920 x 1080: bars left and right", {1920, 1080}, 1.8f, 1.8f, 240.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(fullscreenOn(), c.desktop);
    StatesGraphics& g = rig.start();
    // Drawing code sees the matrices through the graphics interface.
    const Engine::cGraphics& graphics = g;
    // Over the whole desktop: x 0 -> -1, W -> 1; y 0 -> 1, H -> -1.
    const float w = float(c.desktop.width), h = float(c.desktop.height);
    const float projection[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1.0f / 16000.0f, 0, -1, 1, 0.5f, 1};
    expectMatrixNear(graphics.getProjection(), projection, 1e-7f);
    // The fit is in this matrix and not in the projection, which knows just the desktop size. With
    // 1920 x 1080, x = 400 becomes 400 * 1.8 + 240 = 960, half the desktop.
    const float screen[16] = {c.scaleX, 0, 0, 0, 0, c.scaleY, 0, 0, 0, 0, 1, 0, c.offsetX, c.offsetY, 0, 1};
    expectMatrixNear(graphics.getScreenTransform(), screen, 1e-5f);
    EXPECT_EQ(graphics.getView(), Engine::cMatrix::identity());

    // The fit area's top-left corner and centre, both ways.
    Engine::cVector2 out;
    g.screenToVirtual(Engine::cVector2(c.offsetX, c.offsetY), out);
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.y, 0.0f, 1e-4f);
    // The way back takes the bar off before dividing by the scale: (960 - 240) / 1.8 = 400. Doing
    // it in the other order would give another point.
    g.screenToVirtual(Engine::cVector2(w / 2, h / 2), out);
    EXPECT_NEAR(out.x, 400.0f, 1e-3f);
    EXPECT_NEAR(out.y, 300.0f, 1e-3f);
    EXPECT_TRUE(g.virtualToScreen(Engine::cVector2(400.0f, 300.0f), out));
    EXPECT_NEAR(out.x, w / 2, 1e-3f);
    EXPECT_NEAR(out.y, h / 2, 1e-3f);
  }
}

TEST(D3DGraphics, WindowMappingKeepsPointsAndAddsTheWindowPlace) {
  Rig rig;
  StatesGraphics& g = rig.start();
  Engine::cVector2 out;
  // The result is written into the caller's vector and the same vector is returned, which the
  // address comparison checks.
  EXPECT_EQ(&g.screenToVirtual(Engine::cVector2(640.0f, 32.0f), out), &out);
  EXPECT_EQ(out, Engine::cVector2(640.0f, 32.0f));
  // In a window the two mappings are not inverses of each other: screenToVirtual left its point
  // unchanged above, while virtualToScreen adds the corner of the client area on the desktop.
  const host::Rect client = rig.window.clientRectOnDesktop();
  EXPECT_TRUE(g.virtualToScreen(Engine::cVector2(10.0f, 20.0f), out));
  EXPECT_EQ(out, Engine::cVector2(10.0f + float(client.x), 20.0f + float(client.y)));
}

// Two light configurations: two lights, then one.
test::GraphicsConfig twoLightConfigs() {
  // The number after "lights" is the index passed to applyMeshLighting. The second configuration
  // has fewer lights than the first and a light of another type, so that switching from one to the
  // other shows what is left behind.
  test::GraphicsConfig config;
  config.constants = {
      {"lightConfig", "count", "2"},
      {"lights0", "count", "2"},
      {"lights0", "ambient", "0xFF336699"},
      {"lights0", "light_0_type", "3"},
      {"lights0", "light_0_diffuse", "0xFFFFFFFF"},
      {"lights0", "light_0_direction", "0 0 1"},
      {"lights0", "light_1_type", "3"},
      {"lights0", "light_1_diffuse", "0xFF808080"},
      {"lights0", "light_1_direction", "1 0 0"},
      {"lights1", "count", "1"},
      {"lights1", "ambient", "0xFF000000"},
      {"lights1", "light_0_type", "1"},
      {"lights1", "light_0_position", "10 20 30"},
  };
  return config;
}

TEST(D3DGraphics, MeshLightingSetsDepthCullingAndTheConfigurationsLights) {
  Rig rig(twoLightConfigs());
  StatesGraphics& g = rig.start();
  rig.device->clearCalls();
  g.applyMeshLighting(0, true);
  const std::vector<std::string> calls = rig.device->calls();
  const std::vector<std::string> depth = {"renderState CullMode 3", "renderState ZEnable 1",
                                          "renderState ZWriteEnable 1", "renderState ZFunc 5"};
  // Four depth and culling calls, the ambient colour, the lighting switch and two calls for light
  // 0 make eight. The check guards the indexing below; light 1 is then checked through the
  // device's state instead of the log.
  ASSERT_GE(calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), depth);
  EXPECT_EQ(calls[4], "renderState Ambient " + std::to_string(0xFF336699u));
  EXPECT_EQ(calls[5], "renderState Lighting 1");
  EXPECT_EQ(calls[6].rfind("setLight 0 Directional diffuse 1 1 1 1", 0), 0u) << calls[6];
  EXPECT_EQ(calls[7], "lightEnable 0 1");
  EXPECT_TRUE(g.device().getLightEnable(1));

  // The sprite states come back; a second call changes nothing.
  rig.device->clearCalls();
  // ZFunc, the ambient colour and the enabled lights are not put back. They have no effect while
  // the depth test and lighting are off, and the next applyMeshLighting call sets up its own.
  g.restoreSpriteStates();
  EXPECT_EQ(rig.device->calls(),
            (std::vector<std::string>{"transform World 0", "renderState Lighting 0", "renderState CullMode 1",
                                      "renderState ZEnable 0", "renderState ZWriteEnable 0", "setFvf 142"}));
  rig.device->clearCalls();
  // The render states and the vertex format are skipped when they already hold their values, but
  // the world matrix is sent on each call, so this list is not empty.
  g.restoreSpriteStates();
  EXPECT_EQ(rig.device->calls(), std::vector<std::string>{"transform World 0"}) << "only the matrix is set again";
}

TEST(D3DGraphics, LightsOfAnEarlierMeshBeyondTheConfigurationGoOff) {
  Rig rig(twoLightConfigs());
  StatesGraphics& g = rig.start();
  g.applyMeshLighting(0, true);
  // Without this check the test could pass although light 1 had never been on.
  ASSERT_TRUE(g.device().getLightEnable(1));
  g.applyMeshLighting(1, true);
  EXPECT_TRUE(g.device().getLightEnable(0));
  EXPECT_FALSE(g.device().getLightEnable(1)) << "the first mesh's second light still lights the next";
  host::gfx::Light light;
  ASSERT_TRUE(g.device().getLight(0, light));
  EXPECT_EQ(light.type, host::gfx::LightType::Point);
  EXPECT_FLOAT_EQ(light.position.y, 20.0f);

  // Unlit after lit: lighting off, the depth test on.
  g.applyMeshLighting(0, false);
  EXPECT_EQ(g.device().getRenderState(host::gfx::RenderState::Lighting), 0u);
  EXPECT_EQ(g.device().getRenderState(host::gfx::RenderState::ZEnable), 1u);
}

TEST(D3DGraphics, ConfigurationBeyondTheListDrawsUnlitAndIsLoggedOnce) {
  Rig rig(twoLightConfigs());
  StatesGraphics& g = rig.start();
  // The log may already hold such lines from earlier in the same process, so the test compares
  // with the count before its own calls.
  const size_t before = test::errorLogLines("light configuration 7 does not exist");
  // A valid configuration comes first to switch lighting on. The 0 expected below then shows that
  // the unknown configuration switched it off, not that it was off from the start.
  g.applyMeshLighting(0, true);
  g.applyMeshLighting(7, true);
  EXPECT_EQ(g.device().getRenderState(host::gfx::RenderState::Lighting), 0u);
  EXPECT_EQ(g.device().getRenderState(host::gfx::RenderState::ZEnable), 1u);
  g.applyMeshLighting(7, true);
  EXPECT_EQ(test::errorLogLines("light configuration 7 does not exist"), before + 1);
}

TEST(D3DGraphics, LightOfNoKnownTypeStaysOff) {
  test::GraphicsConfig config;
  config.constants = {{"lightConfig", "count", "1"}, {"lights0", "count", "1"}};   // type missing: 0
  Rig rig(config);
  StatesGraphics& g = rig.start();
  g.applyMeshLighting(0, true);
  EXPECT_FALSE(g.device().getLightEnable(0)) << "switching it on would light with the default white light";
}

TEST(D3DGraphics, SpriteBuffersHoldTheReservedSpritesInCpuMemory) {
  Rig rig;
  StatesGraphics& g = rig.start();
  ASSERT_TRUE(g.spriteVertices() && g.spriteIndices());
  // 1024 sprites are reserved by default, each with four corners of 24 bytes: three position
  // floats, a colour and two texture coordinates.
  EXPECT_EQ(g.spriteVertices()->size(), 1024u * 4 * 24);
  g.setReserveSpriteCount(2048);
  // The buffer sizes are bytes and the capacities are elements: 2048 * 4 = 8192 vertices of 24
  // bytes make 196608, and 2048 * 6 = 12288 indices of 2 bytes make 24576.
  EXPECT_EQ(g.spriteVertices()->size(), 196608u);
  EXPECT_EQ(g.spriteIndices()->size(), 24576u);
  EXPECT_EQ(g.vertexCapacity(), 8192u);
  EXPECT_EQ(g.indexCapacity(), 12288u);
  EXPECT_EQ(g.spriteVertices()->usage(), uint32_t(host::gfx::UsageDynamic | host::gfx::UsageWriteOnly));
  void* bytes = nullptr;
  EXPECT_EQ(g.spriteVertices()->lock(0, 0, host::gfx::LockDiscard, bytes), Result::Ok);
  g.spriteVertices()->unlock();

  // More than memory can hold: std::bad_alloc, and no buffers are left.
  EXPECT_THROW(g.setReserveSpriteCount(0x7FFFFFFFu), std::bad_alloc);
  EXPECT_FALSE(g.spriteVertices());
  EXPECT_EQ(g.vertexCapacity(), 0u);
  // Zero is a valid count that means no buffers, and a later call with a positive count is
  // accepted again.
  g.setReserveSpriteCount(0);
  EXPECT_FALSE(g.spriteIndices());
  g.setReserveSpriteCount(16);
  g.saveSettings();
  EXPECT_EQ(rig.stores.setting("graphics", "reserve_sprite_count"), "16");
}

// The open batch writes into the sprite buffers until endFrame: rebuilding them
// there would leave it pointing into freed memory.
TEST(D3DGraphics, ReserveSpriteCountIsRefusedInsideAFrame) {
  Rig rig;
  StatesGraphics& g = rig.start();
  const size_t before = test::errorLogLines("setReserveSpriteCount(4096): refused");
  // Just the address is kept, to show that the buffer is still the same object and not a new one
  // of equal size.
  const auto* vertices = g.spriteVertices().get();
  g.draw = [&] { g.setReserveSpriteCount(4096); };
  g.beginFrame();
  g.endFrame();
  EXPECT_EQ(g.getReserveSpriteCount(), 1024u);
  EXPECT_EQ(g.spriteVertices().get(), vertices);
  // This 4096 is the old capacity, 1024 sprites of four vertices, and only by coincidence the
  // number that was refused. An accepted call would have given 16384.
  EXPECT_EQ(g.vertexCapacity(), 4096u);
  EXPECT_EQ(test::errorLogLines("setReserveSpriteCount(4096): refused"), before + 1);

  g.draw = nullptr;
  g.setReserveSpriteCount(4096);  // between frames it goes through
  EXPECT_EQ(g.getReserveSpriteCount(), 4096u);
  EXPECT_EQ(g.vertexCapacity(), 16384u);
}

// A mesh of two triangles over four vertices in format 0x102.
std::string quadMesh() {
  // The two triangles share the edge between corners 0 and 2. Four vertices of five floats are 80
  // bytes and six 16-bit indices are 12, the sizes the upload test expects in the device's log.
  test::MeshData mesh;
  mesh.format = 0x102;
  mesh.vertexCount = 4;
  mesh.vertices = test::vertexTex(0, 0, 0, 0, 0) + test::vertexTex(1, 0, 0, 1, 0) + test::vertexTex(1, 1, 0, 1, 1) +
                  test::vertexTex(0, 1, 0, 0, 1);
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return test::meshFile(mesh);
}

TEST(D3DGraphics, MeshesUploadTheirBuffersThroughTheGraphicsObject) {
  Rig rig;
  StatesGraphics& g = rig.start();
  // The mesh constructor below is given no graphics object. It gets its buffers through this
  // global factory, which the graphics object has become by being constructed.
  ASSERT_EQ(Engine::getBufferFactory(), static_cast<Engine::cBufferFactory*>(&g));
  const std::string file = quadMesh();
  rig.device->clearCalls();
  Engine::cMeshTex mesh("quad.mesh", reinterpret_cast<const uint8_t*>(file.data()), file.size());

  // The mesh hands out its buffers by a general interface. The cast gives null for another kind of
  // buffer, which the assertions catch before the contents are compared.
  auto* vertices = dynamic_cast<Engine::cHostDeviceBuffer*>(mesh.getVertexBuffer());
  auto* indices = dynamic_cast<Engine::cHostDeviceBuffer*>(mesh.getIndexBuffer());
  ASSERT_TRUE(vertices && vertices->vertexBuffer());
  ASSERT_TRUE(indices && indices->indexBuffer());
  const std::vector<uint8_t>& vertexBytes = mesh.getVertexBytes();
  ASSERT_EQ(vertices->vertexBuffer()->size(), vertexBytes.size());
  EXPECT_EQ(std::memcmp(vertices->vertexBuffer()->data(), vertexBytes.data(), vertexBytes.size()), 0);
  EXPECT_EQ(vertices->vertexBuffer()->fvf(), 0x102u);
  const std::vector<uint8_t>& indexBytes = mesh.getIndexBytes();
  ASSERT_EQ(indices->indexBuffer()->size(), indexBytes.size());
  EXPECT_EQ(std::memcmp(indices->indexBuffer()->data(), indexBytes.data(), indexBytes.size()), 0);
  // The index buffer is created before the vertex buffer. The numbers after the arrows go on from
  // the resources made by start(), so creating one more there changes these lines.
  EXPECT_EQ(rig.device->calls(),
            (std::vector<std::string>{"createIndexBuffer 12 usage 8 Managed -> indexBuffer 3",
                                      "createVertexBuffer 80 usage 8 fvf 102 Managed -> vertexBuffer 4"}));

  // The batch draw can set them on the device.
  EXPECT_EQ(g.device().setStreamSource(0, vertices->vertexBuffer(), 20), Result::Ok);
  EXPECT_EQ(g.device().setIndices(indices->indexBuffer(), 0), Result::Ok);
}

TEST(D3DGraphics, BufferFactoryFailuresAreReportedAsDeviceErrors) {
  Rig rig;
  StatesGraphics& g = rig.start();
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string text;
  };
  const Case cases[] = {
      {"no indices", [&] { g.createIndexBuffer(0); },
       "Direct3D function call failed\nCreateIndexBuffer(...)\nD3DERR_INVALIDCALL"},
      {"vertex bytes past 4 GiB", [&] { g.createVertexBuffer(0x10000000u, 48, 0x112); },
       "Direct3D function call failed\nCreateVertexBuffer(...)\nD3DERR_INVALIDCALL"},
      {"device out of memory",
       [&] {
         rig.device->failNext(RecordingDevice::Operation::CreateVertexBuffer, Result::OutOfVideoMemory);
         g.createVertexBuffer(4, 20, 0x102);
       },
       "Direct3D function call failed\nCreateVertexBuffer(...)\nD3DERR_OUTOFVIDEOMEMORY"},
      {"fill past the end",
       [&] {
         const uint8_t bytes[8] = {};
         // Two indices take 4 bytes and 8 are offered. The error names Lock, because the buffer
         // itself was created without trouble and the fill is what fails.
         g.createIndexBuffer(2)->fill(bytes, sizeof bytes);
       },
       "Direct3D function call failed\nLock(...)\nD3DERR_INVALIDCALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const Engine::cString<std::string>& text) {
      EXPECT_EQ(std::string(text), c.text);
      // The text that is thrown is also kept as the last error, and both must agree.
      EXPECT_EQ(Engine::lastErrorMessage(), c.text);
    }
  }
}

// A row vector times mat4(c[0]..c[3]) takes the dot product of the position with each c, so each c
// holds one column of a row-vector matrix. That is the transposed layout in which
// getViewProjection gives its matrix.
const char* const kWaveShader =
    "vec4 vs_main(out vec4 color, out vec2 uv) {\n"
    "  color = a_color; uv = a_uv;\n"
    "  return vec4(a_pos, 1.0) * mat4(c[0], c[1], c[2], c[3]);\n"
    "}\n";

TEST(D3DGraphics, VertexShaderResourcesGetTheirShadersFromTheDevice) {
  test::GraphicsConfig config;
  config.files = {{"fx/wave.vsh", kWaveShader}, {"fx/broken.vsh", "not a shader"}};
  Rig rig(config);
  rig.start();
  // Declared after the rig, so the resources are destroyed while the device that made their
  // shaders still exists.
  Engine::cResourceManager resources;
  // The file is listed in lower case: names are matched without regard to case, and the second
  // request below gets the same object back.
  boost::shared_ptr<Engine::cVertexShader> wave = resources.getVertexShader("FX/Wave.vsh");
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->getType(), Engine::eResourceVertexShader);
  EXPECT_EQ(resources.getVertexShader("fx/wave.vsh"), wave);
  const uint32_t handle = wave->getShaderHandle();
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(resources.getByExtension("fx/wave.vsh"), wave);

  // A text the device refuses is a resource without a shader.
  boost::shared_ptr<Engine::cVertexShader> broken = resources.getVertexShader("fx/broken.vsh");
  EXPECT_EQ(broken->getShaderHandle(), 0u);

  // Device data released and made again.
  rig.device->clearCalls();
  resources.releaseDeviceData();
  EXPECT_EQ(wave->getShaderHandle(), 0u);
  // There is one delete call for two resources, since the broken one has handle 0 and so nothing
  // to delete.
  EXPECT_EQ(rig.device->calls(), std::vector<std::string>{"deleteVertexShader " + std::to_string(handle)});
  wave->restoreDeviceData();
  // The handle need not be the one from before the release, so code must ask for it again instead
  // of keeping it.
  EXPECT_NE(wave->getShaderHandle(), 0u);
  // A missing file throws, unlike a file whose text is refused, which gives a resource with handle
  // 0.
  EXPECT_THROW(resources.getVertexShader("fx/missing.vsh"), std::string);
}

TEST(D3DGraphics, OverlayTextIsDrawnOnceAFrameAndLeavesTheStatesAsTheyWere) {
  Rig rig;
  StatesGraphics& g = rig.start();
  rig.graphics->beginFrame();
  g.addOverlayText(L"Hello");
  // Taken after the text is queued and before endFrame draws it, so any state the text drawing
  // changes and does not put back shows as a difference below.
  const host::gfx::DeviceState before = g.device().captureState();
  rig.device->clearCalls();
  g.endFrame();
  std::vector<std::string> draws;
  for (const std::string& call : rig.device->calls())
    if (call.rfind("draw", 0) == 0) draws.push_back(call);
  ASSERT_EQ(draws.size(), 1u);
  // One call of two triangles draws the whole text as a single textured quad, not one quad for
  // each letter.
  EXPECT_EQ(draws[0].rfind("drawPrimitive 0 2 fvf 142", 0), 0u) << draws[0];
  EXPECT_EQ(draws[0].find("texture none"), std::string::npos) << draws[0];
  const host::gfx::DeviceState after = g.device().captureState();
  EXPECT_EQ(after.renderStates, before.renderStates);
  EXPECT_EQ(after.stageStates, before.stageStates);
  EXPECT_EQ(after.textures, before.textures);
  EXPECT_EQ(after.fvf, before.fvf);

  // A frame without text draws nothing.
  g.beginFrame();
  rig.device->clearCalls();
  g.endFrame();
  for (const std::string& call : rig.device->calls()) EXPECT_NE(call.rfind("draw", 0), 0u) << call;
}

// The real OpenGL device in an SDL window (Xvfb in tools/test.sh).

TEST(D3DGraphics, GlOneToOnePointFilteredQuadKeepsItsTexelsExactly) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsConfig config;
  config.constants.push_back({"graphics", "back_color", "0xFF000000"});
  test::GlRig rig(config);
  ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
  StatesGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
  host::gfx::Device& d = g.device();

  // A 16 x 8 texture of distinct opaque texels, straight through the device.
  constexpr int kW = 16, kH = 8;
  std::shared_ptr<host::gfx::Texture> texture;
  ASSERT_EQ(d.createTexture(kW, kH, host::gfx::Pool::Managed, texture), Result::Ok);
  // Each channel stays within a byte: red reaches 15 * 16 + 5 = 245, green 7 * 30 + 7 = 217 and
  // blue 15 * 11 = 165. Red differs in each column and green in each row, so a shift by a single
  // texel is noticed.
  auto texel = [](int x, int y) { return 0xFF000000u | uint32_t(x * 16 + 5) << 16 | uint32_t(y * 30 + 7) << 8 | uint32_t((x ^ y) * 11); };
  host::gfx::LockedRect locked;
  ASSERT_EQ(texture->lock(locked), Result::Ok);
  // The pitch is in bytes and may be larger than 16 * 4, so rows are stepped by pitch / 4 texels
  // instead of by the width.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) static_cast<uint32_t*>(locked.bits)[y * (locked.pitch / 4) + x] = texel(x, y);
  texture->unlock();

  // The quad over pixels 37.. and 21..: Direct3D's pixel centres lie on whole
  // numbers, so the sprite batch puts the corners half a pixel up and left.
  struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
  };
  const int px = 37, py = 21;
  // The corners are at 36.5 and 52.5. Pixel 37 then samples at (37 - 36.5) / 16 = 0.5 / 16, the
  // centre of texel 0; corners on whole numbers would sample on the borders between texels.
  const float x0 = px - 0.5f, y0 = py - 0.5f, x1 = x0 + kW, y1 = y0 + kH;
  const Vertex quad[6] = {{x0, y0, 0, 0xFFFFFFFF, 0, 0}, {x1, y0, 0, 0xFFFFFFFF, 1, 0}, {x1, y1, 0, 0xFFFFFFFF, 1, 1},
                          {x0, y0, 0, 0xFFFFFFFF, 0, 0}, {x1, y1, 0, 0xFFFFFFFF, 1, 1}, {x0, y1, 0, 0xFFFFFFFF, 0, 1}};
  std::shared_ptr<host::gfx::VertexBuffer> buffer;
  ASSERT_EQ(d.createVertexBuffer(sizeof quad, host::gfx::UsageWriteOnly, 0x142, host::gfx::Pool::Managed, buffer),
            Result::Ok);
  void* bytes = nullptr;
  ASSERT_EQ(buffer->lock(0, 0, 0, bytes), Result::Ok);
  std::memcpy(bytes, quad, sizeof quad);
  buffer->unlock();
  // Starts as a failure, so the assertion after the frame also fails if the drawing step was never
  // run.
  Result drawn = Result::InvalidCall;
  g.draw = [&] {
    d.setTexture(0, texture);
    d.setStreamSource(0, buffer, sizeof(Vertex));
    g.restoreSpriteStates();   // point magnification and the sprite vertex format
    // Set after restoreSpriteStates so that nothing in that call can replace it. At a scale of 1:1
    // the hardware may treat the quad as minified, so the minification filter has to be point as
    // well.
    d.setTextureStageState(0, host::gfx::TextureStageState::MinFilter, host::gfx::TextureFilter::Point);
    drawn = d.drawPrimitive(0, 2);
  };
  g.beginFrame();
  g.endFrame();
  ASSERT_EQ(drawn, Result::Ok);

  // The texels and a frame of one pixel of background around them.
  std::vector<uint8_t> bitmap;
  const int left = px - 1, top = py - 1, w = kW + 2, h = kH + 2;
  ASSERT_EQ(d.readBack(left, top, w, h, bitmap), Result::Ok);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= 1 && x <= kW && y >= 1 && y <= kH;
      // The alpha byte is masked off because rgbAt is compared as a 24-bit colour. The border is 0
      // because the test sets a black background.
      const uint32_t expected = inside ? texel(x - 1, y - 1) & 0xFFFFFFu : 0u;
      if (test::rgbAt(bitmap, w, h, x, y) != expected) {
        ++wrong;
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << test::rgbAt(bitmap, w, h, x, y) << " not "
                      << expected;
        // Gives up at the sixth wrong pixel, since a shifted quad would otherwise report nearly
        // each of its 128 pixels.
        if (wrong > 5) return;
      }
    }
}

TEST(D3DGraphics, GlStatisticsTextAppearsInTheTopLeftCorner) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsConfig config;
  config.constants.push_back({"graphics", "back_color", "0xFF000000"});
  config.constants.push_back({"graphics", "show_fps", "1"});
  test::GlRig rig(config);
  ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
  StatesGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
  g.beginFrame();
  g.endFrame();
  std::vector<uint8_t> bitmap;
  ASSERT_EQ(g.device().readBack(0, 0, 800, 600, bitmap), Result::Ok);
  // Red ink (the overlay's colour) in the corner where three lines stand, and
  // nothing but the black background beyond them.
  int red = 0, elsewhere = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint32_t rgb = test::rgbAt(bitmap, 800, 600, x, y);
      if (rgb == 0) continue;
      // Any strength of red counts as long as green and blue are 0, so softened letter edges over
      // the black background are still ink.
      const bool reddish = (rgb >> 16) > 0 && (rgb & 0xFFFF) == 0;
      // Red outside the corner counts as elsewhere too, so text that is misplaced or too long
      // fails the test just as a wrong colour does.
      if (reddish && x < 300 && y < 80)
        ++red;
      else
        ++elsewhere;
    }
  EXPECT_GT(red, 100) << "no statistics text";
  EXPECT_EQ(elsewhere, 0);
}

TEST(D3DGraphics, GlCompilesShaderFilesAndGivesHandle0ForTextThatDoesNotCompile) {
  QM_REQUIRE_DISPLAY();
  test::GraphicsConfig config;
  config.files = {{"fx/wave.vsh", kWaveShader},
                  {"fx/typo.vsh", "vec4 vs_main(out vec4 color, out vec2 uv) { return a_pos; }\n"}};
  test::GlRig rig(config);
  ASSERT_TRUE(rig.window.exists()) << rig.window.errorText();
  StatesGraphics g(rig.params, std::make_unique<host::gfx::GlDevice>(), rig.clock);
  Engine::cResourceManager resources;
  // The same shader text is used with the recording device above; here a real compiler has to
  // accept it.
  EXPECT_NE(resources.getVertexShader("fx/wave.vsh")->getShaderHandle(), 0u);
  // a_pos is a vec3: the compiler refuses it, as the device would refuse bad code.
  EXPECT_EQ(resources.getVertexShader("fx/typo.vsh")->getShaderHandle(), 0u);
}

} // namespace
