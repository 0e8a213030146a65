// The windowless device: Direct3D 8 defaults in the shadow, change-only
// logging, reset back to the defaults, simulated loss and failures, and the
// CPU clear and read-back.
#include "host/RecordingDevice.h"

#include "host/FakeWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace host::gfx;

// The parameters shared by the tests. A test that needs something else changes a field of its own
// copy, so what it varies stands out.
PresentParams windowed(uint32_t w = 800, uint32_t h = 600) {
  PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  p.windowed = true;
  p.autoDepthStencil = true;
  p.depthFormat = DepthFormat::D24S8;
  return p;
}

// A created 800x600 windowed device with an empty log.
struct Rig {
  // Creation is itself a logged call, so the log is emptied afterwards and a test can compare the
  // whole of calls() with what it did. EXPECT is used because a googletest ASSERT returns from the
  // function, which a constructor does not allow.
  Rig() {
    EXPECT_EQ(device.create(window, windowed()), Result::Ok);
    device.clearCalls();
  }
  // Declared before the device, so it is destroyed after it and the device does not outlive the
  // window it was created on.
  host::FakeWindow window;
  RecordingDevice device;
};

TEST(RecordingDevice, StartsWithDirect3D8Defaults) {
  struct Case {
    RenderState state;
    uint32_t expected;
  };
  const Case cases[] = {
      {RenderState::ZEnable, ZBuffer::True},
      {RenderState::FillMode, Fill::Solid},
      {RenderState::ZWriteEnable, 1},
      {RenderState::AlphaTestEnable, 0},
      {RenderState::SrcBlend, Blend::One},
      {RenderState::DestBlend, Blend::Zero},
      {RenderState::CullMode, Cull::CCW},
      {RenderState::ZFunc, Cmp::LessEqual},
      {RenderState::AlphaRef, 0},
      {RenderState::AlphaFunc, Cmp::Always},
      {RenderState::DitherEnable, 0},
      {RenderState::AlphaBlendEnable, 0},
      {RenderState::SpecularEnable, 0},
      {RenderState::StencilEnable, 0},
      {RenderState::StencilFail, StencilOp::Keep},
      {RenderState::StencilZFail, StencilOp::Keep},
      {RenderState::StencilPass, StencilOp::Keep},
      {RenderState::StencilFunc, Cmp::Always},
      {RenderState::StencilRef, 0},
      {RenderState::StencilMask, 0xFFFFFFFFu},
      {RenderState::StencilWriteMask, 0xFFFFFFFFu},
      {RenderState::Lighting, 1},
      {RenderState::Ambient, 0},
      {RenderState::VertexBlend, VertexBlendMode::Disable},
      {RenderState::IndexedVertexBlendEnable, 0},
      {RenderState::BlendOp, BlendOperation::Add},
  };
  // A render state added without a row here stops the build. The check compares counts only, so a
  // row entered twice in place of another would pass it.
  static_assert(sizeof(cases) / sizeof(cases[0]) == kRenderStateCount, "every render state has a case");
  host::FakeWindow window;
  RecordingDevice device;
  ASSERT_EQ(device.create(window, windowed()), Result::Ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(renderStateName(c.state));
    EXPECT_EQ(device.getRenderState(c.state), c.expected);
  }

  // A sample of the stages, chosen where the default depends on the stage: ColorOp and AlphaOp are
  // on at stage 0 and Disable at the later stages tried, and TexCoordIndex is the stage's own
  // number, so 3 at stage 3.
  struct StageCase {
    uint32_t stage;
    TextureStageState state;
    uint32_t expected;
  };
  const StageCase stageCases[] = {
      {0, TextureStageState::ColorOp, TextureOp::Modulate},
      {1, TextureStageState::ColorOp, TextureOp::Disable},
      {0, TextureStageState::AlphaOp, TextureOp::SelectArg1},
      {7, TextureStageState::AlphaOp, TextureOp::Disable},
      {0, TextureStageState::ColorArg1, TextureArg::Texture},
      {0, TextureStageState::ColorArg2, TextureArg::Current},
      {0, TextureStageState::AlphaArg1, TextureArg::Texture},
      {0, TextureStageState::AlphaArg2, TextureArg::Current},
      {0, TextureStageState::TexCoordIndex, 0},
      {3, TextureStageState::TexCoordIndex, 3},
      {0, TextureStageState::AddressU, TextureAddress::Wrap},
      {0, TextureStageState::AddressV, TextureAddress::Wrap},
      {0, TextureStageState::MagFilter, TextureFilter::Point},
      {0, TextureStageState::MinFilter, TextureFilter::Point},
      {0, TextureStageState::MipFilter, TextureFilter::None},
  };
  for (const StageCase& c : stageCases) {
    SCOPED_TRACE(std::string(textureStageStateName(c.state)) + " stage " + std::to_string(c.stage));
    EXPECT_EQ(device.getTextureStageState(c.stage, c.state), c.expected);
  }

  EXPECT_EQ(device.getTransform(TransformState::Projection), Matrix::identity());
  // Nobody set a viewport: it comes from the back buffer size given to create.
  const Viewport v = device.getViewport();
  EXPECT_EQ(v.width, 800u);
  EXPECT_EQ(v.height, 600u);
}

TEST(RecordingDevice, DepthTestIsOffByDefaultWithoutADepthBuffer) {
  host::FakeWindow window;
  RecordingDevice device;
  PresentParams p = windowed();
  // The default of ZEnable follows this field: True with an automatic depth buffer, False without.
  // A clear that names the depth buffer is then refused, even though it also names the colour
  // target.
  p.autoDepthStencil = false;
  ASSERT_EQ(device.create(window, p), Result::Ok);
  EXPECT_EQ(device.getRenderState(RenderState::ZEnable), ZBuffer::False);
  EXPECT_EQ(device.clear(ClearTarget | ClearZBuffer, 0, 0.0f, 0), Result::InvalidCall);
}

// Seven calls leave three log lines. A call is compared with the shadow's present value, not with
// the last call made, so setting a default at the start is dropped while returning to 0 after 1 is
// logged.
TEST(RecordingDevice, LogsOnlyStatesThatChange) {
  Rig rig;
  RecordingDevice& device = rig.device;
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setRenderState(RenderState::CullMode, Cull::CCW);   // the default already
  device.setRenderState(RenderState::AlphaBlendEnable, 0);
  device.setTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);   // default on stage 0
  device.setTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate);   // not on stage 1
  device.setTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate);
  const std::vector<std::string> expected = {
      "renderState AlphaBlendEnable 1",
      "renderState AlphaBlendEnable 0",
      "stageState 1 ColorOp 4",
  };
  EXPECT_EQ(device.calls(), expected);
  EXPECT_EQ(device.getTextureStageState(1, TextureStageState::ColorOp), TextureOp::Modulate);
}

TEST(RecordingDevice, ResetReturnsEveryStateToItsDefault) {
  Rig rig;
  RecordingDevice& device = rig.device;
  // One entry that differs from the identity is enough to tell a kept matrix from a reset one.
  Matrix projection = Matrix::identity();
  projection.m[0][0] = 0.0025f;
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
  device.setTransform(TransformState::Projection, projection);
  // A world matrix other than the first, so that a reset which restored only the first would be
  // noticed.
  device.setTransform(host::gfx::worldMatrix(3), projection);
  device.setViewport(Viewport{10, 10, 100, 100, 0.0f, 1.0f});

  // The size differs from the one at creation, which shows that the viewport is taken from the new
  // parameters and is neither kept from before nor put back to 800x600.
  ASSERT_EQ(device.reset(windowed(1280, 1024)), Result::Ok);
  EXPECT_EQ(device.getRenderState(RenderState::ZWriteEnable), 1u);
  EXPECT_EQ(device.getRenderState(RenderState::Lighting), 1u);
  EXPECT_EQ(device.getTextureStageState(0, TextureStageState::AddressU), TextureAddress::Wrap);
  EXPECT_EQ(device.getTransform(TransformState::Projection), Matrix::identity());
  EXPECT_EQ(device.getTransform(host::gfx::worldMatrix(3)), Matrix::identity());
  const Viewport v = device.getViewport();
  EXPECT_EQ(v.x, 0u);
  EXPECT_EQ(v.width, 1280u);
  EXPECT_EQ(v.height, 1024u);

  // After the reset the old values are changes again and must reach the device.
  device.clearCalls();
  device.setRenderState(RenderState::ZWriteEnable, 0);
  EXPECT_EQ(device.calls(), std::vector<std::string>{"renderState ZWriteEnable 0"});
}

// Walks through the states of a loss: while lost, present, testCooperativeLevel and reset answer
// DeviceLost; after allowReset the level is DeviceNotReset, and only a successful reset brings it
// back to Ok.
TEST(RecordingDevice, LostDeviceRecoversOnlyAfterItMayBeReset) {
  Rig rig;
  RecordingDevice& device = rig.device;
  device.loseDevice();
  EXPECT_EQ(device.present(), Result::DeviceLost);
  EXPECT_EQ(device.testCooperativeLevel(), Result::DeviceLost);
  EXPECT_EQ(device.reset(windowed()), Result::DeviceLost);
  // A lost device still takes calls but draws nothing.
  EXPECT_EQ(device.clear(ClearTarget, 0xFFFF0000u, 0.0f, 0), Result::Ok);
  // The clear above returned Ok, yet the pixel is still 0 and not red, so the result of a call
  // does not tell whether it drew.
  EXPECT_EQ(device.pixel(0, 0), 0u);

  device.allowReset();
  EXPECT_EQ(device.testCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(device.reset(windowed()), Result::Ok);
  EXPECT_EQ(device.testCooperativeLevel(), Result::Ok);
  EXPECT_EQ(device.present(), Result::Ok);

  // A failed call is logged with an arrow and its error name. A present or reset that succeeds has
  // no arrow, while testCooperativeLevel is logged with its result even when that is D3D_OK.
  const std::vector<std::string> expected = {
      "present -> D3DERR_DEVICELOST",
      "testCooperativeLevel -> D3DERR_DEVICELOST",
      "reset 800x600 windowed D24S8 -> D3DERR_DEVICELOST",
      "clear 1 FFFF0000 0 0",
      "testCooperativeLevel -> D3DERR_DEVICENOTRESET",
      "reset 800x600 windowed D24S8",
      "testCooperativeLevel -> D3D_OK",
      "present",
  };
  EXPECT_EQ(device.calls(), expected);
}

TEST(RecordingDevice, InjectedFailuresLastTheirCountAndChangeNothing) {
  Rig rig;
  RecordingDevice& device = rig.device;
  // The last argument is how many calls of that operation fail: the first two resets do, the third
  // goes through. Other operations are not affected, as the setRenderState in between shows.
  device.failNext(RecordingDevice::Operation::Reset, Result::OutOfVideoMemory, 2);
  device.setRenderState(RenderState::Lighting, 0);
  EXPECT_EQ(device.reset(windowed(1024, 768)), Result::OutOfVideoMemory);
  EXPECT_EQ(device.reset(windowed(1024, 768)), Result::OutOfVideoMemory);
  // A failed reset keeps the old parameters and states.
  EXPECT_EQ(device.presentParams().backBufferWidth, 800u);
  EXPECT_EQ(device.getRenderState(RenderState::Lighting), 0u);
  EXPECT_EQ(device.reset(windowed(1024, 768)), Result::Ok);
  EXPECT_EQ(device.presentParams().backBufferWidth, 1024u);

  // Without a count a single call fails, so the second present succeeds.
  device.failNext(RecordingDevice::Operation::Present, Result::DriverInternalError);
  EXPECT_EQ(device.present(), Result::DriverInternalError);
  EXPECT_EQ(device.present(), Result::Ok);
  // An injected error is just a returned result; it does not put the device into the lost state.
  EXPECT_FALSE(device.isLost());
}

// A failed create leaves the object usable for another try. Until one succeeds, calls that need a
// device answer InvalidCall, and once one has, a further create is refused.
TEST(RecordingDevice, FailedCreationLeavesNoDevice) {
  host::FakeWindow window;
  RecordingDevice device;
  device.failNext(RecordingDevice::Operation::Create, Result::OutOfVideoMemory);
  EXPECT_EQ(device.create(window, windowed()), Result::OutOfVideoMemory);
  EXPECT_FALSE(device.isCreated());
  EXPECT_EQ(device.setRenderState(RenderState::Lighting, 0), Result::InvalidCall);
  EXPECT_EQ(device.present(), Result::InvalidCall);
  EXPECT_EQ(device.create(window, windowed()), Result::Ok);
  EXPECT_EQ(device.create(window, windowed()), Result::InvalidCall);
}

TEST(RecordingDevice, RefusesDepthFormatsTheHardwareLacks) {
  struct Case {
    const char* name;
    // Depth bits first, then stencil bits. D24S8 needs 24 and 8; D15S1 is content with 16 and 1;
    // with no stencil bits both are refused, since both formats ask for some.
    DepthStencilBits hardware;
    Result d24s8;
    Result d15s1;
  };
  const Case cases[] = {
      {"24/8", {24, 8}, Result::Ok, Result::Ok},
      {"16/1 only", {16, 1}, Result::NotAvailable, Result::Ok},
      {"no stencil", {24, 0}, Result::NotAvailable, Result::NotAvailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::FakeWindow window;
    RecordingDevice device;
    device.setHardwareDepthStencil(c.hardware);
    EXPECT_EQ(device.supportsDepthFormat(DepthFormat::D24S8), c.d24s8 == Result::Ok);
    PresentParams p = windowed();
    p.depthFormat = DepthFormat::D24S8;
    EXPECT_EQ(device.create(window, p), c.d24s8);
    // A created device would refuse a second create whatever the format, so the fallback to D15S1
    // is tried only where D24S8 was refused.
    if (device.isCreated()) continue;
    p.depthFormat = DepthFormat::D15S1;
    EXPECT_EQ(device.create(window, p), c.d15s1);
    EXPECT_EQ(device.isCreated(), c.d15s1 == Result::Ok);
  }
}

TEST(RecordingDevice, RefusesCallsOutOfOrderOrOutOfBounds) {
  Rig rig;
  RecordingDevice& device = rig.device;
  // Scenes must be opened and closed in pairs and do not nest. Both present and reset are refused
  // while one is open, so a caller has to end the scene first.
  EXPECT_EQ(device.endScene(), Result::InvalidCall);
  EXPECT_EQ(device.beginScene(), Result::Ok);
  EXPECT_EQ(device.beginScene(), Result::InvalidCall);
  EXPECT_EQ(device.present(), Result::InvalidCall);
  EXPECT_EQ(device.reset(windowed()), Result::InvalidCall);
  EXPECT_EQ(device.endScene(), Result::Ok);
  EXPECT_EQ(device.present(), Result::Ok);

  std::vector<uint8_t> pixels;
  // The rectangle must lie wholly inside the back buffer: 790 + 11 = 801 is one column past 800.
  // An empty rectangle and a negative origin are refused as well.
  EXPECT_EQ(device.readBack(790, 0, 11, 1, pixels), Result::InvalidCall);
  EXPECT_EQ(device.readBack(0, 0, 0, 1, pixels), Result::InvalidCall);
  EXPECT_EQ(device.readBack(-1, 0, 1, 1, pixels), Result::InvalidCall);
  // 700 + 101 = 801 crosses the right edge by one. The next viewport lies inside but has its
  // nearest depth above its farthest.
  EXPECT_EQ(device.setViewport(Viewport{700, 0, 101, 10, 0.0f, 1.0f}), Result::InvalidCall);
  EXPECT_EQ(device.setViewport(Viewport{0, 0, 10, 10, 0.5f, 0.25f}), Result::InvalidCall);
  // A clear must name at least one target, and a depth of 1.5 is outside the range 0 to 1.
  EXPECT_EQ(device.clear(0, 0, 0.0f, 0), Result::InvalidCall);
  EXPECT_EQ(device.clear(ClearZBuffer, 0, 1.5f, 0), Result::InvalidCall);
  // Count is the number of states, so it is the first value past the valid ones. In the same way
  // stage 8 is the first past stages 0 to 7.
  EXPECT_EQ(device.setRenderState(RenderState::Count, 1), Result::InvalidCall);
  EXPECT_EQ(device.setTextureStageState(8, TextureStageState::ColorOp, 1), Result::InvalidCall);
  EXPECT_EQ(device.setTransform(static_cast<TransformState>(7), Matrix::identity()), Result::InvalidCall);
  // Only the three accepted calls are here. A call refused as InvalidCall for its order or its
  // arguments leaves no line, unlike the reset of a lost device, which is logged with its error.
  EXPECT_EQ(device.calls(), (std::vector<std::string>{"beginScene", "endScene", "present"}));
}

// Colour of pixel (x, y) (y down, in the rectangle read) of a bottom-up BGR
// bitmap of width w and height h, as 0xRRGGBB.
uint32_t bgrAt(const std::vector<uint8_t>& bitmap, int w, int h, int x, int y) {
  // Rows are padded to a multiple of 4 bytes: for a width of 5, 15 + 3 = 18 rounds down to 16. The
  // bottom row comes first, so with h = 4 the top row (y = 0) starts at 3 * 16 = 48.
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const uint8_t* p = &bitmap[size_t(h - 1 - y) * stride + size_t(x) * 3];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(RecordingDevice, ClearFillsTheViewportAndReadsBackBottomUp) {
  Rig rig;
  RecordingDevice& device = rig.device;
  ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0xFF102030u, 1.0f, 7), Result::Ok);
  // Limits the second clear to columns 2 and 3 and rows 1 and 2; the rest must keep the values of
  // the first clear, which covered the whole back buffer.
  ASSERT_EQ(device.setViewport(Viewport{2, 1, 2, 2, 0.0f, 1.0f}), Result::Ok);
  ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0x80A0B0C0u, 0.25f, 0x15A), Result::Ok);

  std::vector<uint8_t> bitmap;
  // Starts at column 1, so column x of the bitmap is column x + 1 of the back buffer. That is why
  // the check below adds 1 to x but takes y as it is.
  ASSERT_EQ(device.readBack(1, 0, 5, 4, bitmap), Result::Ok);
  ASSERT_EQ(bitmap.size(), 16u * 4u);   // 5 pixels = 15 bytes, padded to 16
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
      const bool inside = x + 1 >= 2 && x + 1 < 4 && y >= 1 && y < 3;
      EXPECT_EQ(bgrAt(bitmap, 5, 4, x, y), inside ? 0xA0B0C0u : 0x102030u);
    }

  std::vector<float> depth;
  std::vector<uint8_t> stencil;
  // Column 2, rows 0 and 1: the first lies above the small viewport and the second inside it. The
  // values come top row first, the other way round from readBack. The stencil value 0x15A is cut
  // to 0x5A.
  ASSERT_EQ(device.readDepthStencil(2, 0, 1, 2, depth, stencil), Result::Ok);
  EXPECT_EQ(depth, (std::vector<float>{1.0f, 0.25f}));
  EXPECT_EQ(stencil, (std::vector<uint8_t>{7, 0x5A}));   // 8 stencil bits keep the low byte
}

TEST(RecordingDevice, NamesResultsAsDirect3DDoes) {
  struct Case {
    Result result;
    const char* name;
  };
  // The names that follow the arrow in the logs these tests expect.
  const Case cases[] = {
      {Result::Ok, "D3D_OK"},
      {Result::DeviceLost, "D3DERR_DEVICELOST"},
      {Result::DeviceNotReset, "D3DERR_DEVICENOTRESET"},
      {Result::OutOfVideoMemory, "D3DERR_OUTOFVIDEOMEMORY"},
      {Result::NotAvailable, "D3DERR_NOTAVAILABLE"},
      {Result::InvalidCall, "D3DERR_INVALIDCALL"},
      {Result::DriverInternalError, "D3DERR_DRIVERINTERNALERROR"},
  };
  for (const Case& c : cases) EXPECT_STREQ(errorName(c.result), c.name);
}

// --- Resources, vertex processing, lights and draws ----------------------------

struct SpriteVertex {
  // Position, colour and one pair of texture coordinates, in the order that FVF 0x142 prescribes
  // (XYZ 0x002, diffuse 0x040, one texture set 0x100). Reordering the fields would make the draws
  // read wrong data.
  float x, y, z;
  uint32_t color;
  float u, v;
};
// The tests pass the stride and the buffer sizes as the plain number 24, so a change in the
// struct's size has to stop the build.
static_assert(sizeof(SpriteVertex) == 24, "the sprite vertex is 24 bytes");

// A created device, inside a scene, with one quad (4 sprite vertices, 6
// indices) in buffers set on it, FVF 0x142, and an empty log.
struct DrawRig {
  // The vertex buffer and the index buffer take resource numbers 1 and 2, so the first texture a
  // test creates with this rig is number 3 in the log. The scene is left open: a test that
  // presents or resets must end it first.
  DrawRig() {
    EXPECT_EQ(device.create(window, windowed()), Result::Ok);
    EXPECT_EQ(device.createVertexBuffer(4 * 24, UsageWriteOnly, 0x142, Pool::Managed, vb), Result::Ok);
    EXPECT_EQ(device.createIndexBuffer(6 * 2, UsageWriteOnly, Pool::Managed, ib), Result::Ok);
    // Two triangles, 0 1 2 and 0 2 3, that share the quad's diagonal.
    fill({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 1, 2, 0, 2, 3});
    device.setStreamSource(0, vb, 24);
    device.setIndices(ib, 0);
    device.setFvf(0x142);
    device.beginScene();
    device.clearCalls();
  }
  // Rewrites both buffers, which must be unlocked on entry. It reads four colours and copies all
  // the indices given, so colours needs at least four entries and indices at most six, the size of
  // the index buffer. A failed ASSERT ends this function only; the calling test goes on.
  void fill(std::vector<uint32_t> colours, std::vector<uint16_t> indices) {
    void* p = nullptr;
    ASSERT_EQ(vb->lock(0, 0, LockDiscard, p), Result::Ok);
    auto* v = static_cast<SpriteVertex*>(p);
    const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) v[i] = SpriteVertex{corners[i][0], corners[i][1], 0, colours[size_t(i)], 0, 0};
    ASSERT_EQ(vb->unlock(), Result::Ok);
    ASSERT_EQ(ib->lock(0, 0, 0, p), Result::Ok);
    std::memcpy(p, indices.data(), indices.size() * 2);
    ASSERT_EQ(ib->unlock(), Result::Ok);
  }
  // Destroyed in reverse order: this rig lets go of its buffers first, then destroys the device,
  // then the window.
  host::FakeWindow window;
  RecordingDevice device;
  std::shared_ptr<VertexBuffer> vb;
  std::shared_ptr<IndexBuffer> ib;
};

TEST(RecordingDevice, CreatesTexturesAndBuffersAndLogsThem) {
  Rig rig;
  RecordingDevice& device = rig.device;
  std::shared_ptr<Texture> texture;
  ASSERT_EQ(device.createTexture(64, 32, Pool::Managed, texture), Result::Ok);
  const SurfaceDesc desc = texture->levelDesc();
  EXPECT_EQ(desc.width, 64u);
  EXPECT_EQ(desc.height, 32u);
  EXPECT_EQ(desc.format, host::gfx::Format::A8R8G8B8);
  EXPECT_EQ(desc.pool, Pool::Managed);

  LockedRect rect;
  ASSERT_EQ(texture->lock(rect), Result::Ok);
  // 64 texels of 4 bytes make 256, so the rows have no padding and 64 * 32 - 1 is the index of the
  // last texel.
  EXPECT_EQ(rect.pitch, 256u);
  EXPECT_EQ(static_cast<uint32_t*>(rect.bits)[64 * 32 - 1], 0u);   // transparent black
  EXPECT_EQ(texture->lock(rect), Result::InvalidCall);             // locks do not nest
  EXPECT_EQ(texture->unlock(), Result::Ok);
  EXPECT_EQ(texture->unlock(), Result::InvalidCall);

  std::shared_ptr<VertexBuffer> vb;
  std::shared_ptr<IndexBuffer> ib;
  ASSERT_EQ(device.createVertexBuffer(288, UsageDynamic | UsageWriteOnly, 0x142, Pool::Default, vb), Result::Ok);
  ASSERT_EQ(device.createIndexBuffer(200, UsageWriteOnly, Pool::Managed, ib), Result::Ok);
  EXPECT_EQ(vb->size(), 288u);
  EXPECT_EQ(vb->fvf(), 0x142u);
  EXPECT_EQ(ib->indexCount(), 100u);
  // A refused creation sets the caller's pointer to null, so the buffer of 288 bytes that vb held
  // until now is given up here.
  EXPECT_EQ(device.createVertexBuffer(0, 0, 0x142, Pool::Managed, vb), Result::InvalidCall);
  EXPECT_EQ(vb, nullptr);
  EXPECT_EQ(device.createTexture(0, 4, Pool::Managed, texture), Result::InvalidCall);
  EXPECT_EQ(device.createTexture(8193, 4, Pool::Managed, texture), Result::InvalidCall);

  // Usage and fvf are written in hexadecimal: 208 is dynamic (200) with write-only (8). Textures
  // and buffers share one run of numbers. The creations refused above for a size of 0 or 8193
  // leave no line.
  const std::vector<std::string> expected = {
      "createTexture 64x32 Managed -> texture 1",
      "createVertexBuffer 288 usage 208 fvf 142 Default -> vertexBuffer 2",
      "createIndexBuffer 200 usage 8 Managed -> indexBuffer 3",
  };
  EXPECT_EQ(device.calls(), expected);
}

TEST(RecordingDevice, SimulatesRefusedCreations) {
  Rig rig;
  RecordingDevice& device = rig.device;
  std::shared_ptr<Texture> texture;
  std::shared_ptr<IndexBuffer> ib;
  device.failNext(RecordingDevice::Operation::CreateTexture, Result::OutOfVideoMemory);
  EXPECT_EQ(device.createTexture(100, 50, Pool::Default, texture), Result::OutOfVideoMemory);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(device.createTexture(100, 50, Pool::Managed, texture), Result::Ok);

  // From here on a texture whose sides are not powers of two is refused: the same 100x50 that was
  // just created fails, and 128x64 succeeds.
  device.setPowerOfTwoOnly(true);
  EXPECT_EQ(device.createTexture(100, 50, Pool::Managed, texture), Result::InvalidCall);
  EXPECT_EQ(device.createTexture(128, 64, Pool::Managed, texture), Result::Ok);

  device.failNext(RecordingDevice::Operation::CreateIndexBuffer, Result::OutOfVideoMemory);
  EXPECT_EQ(device.createIndexBuffer(200, UsageWriteOnly, Pool::Default, ib), Result::OutOfVideoMemory);
  EXPECT_EQ(device.createIndexBuffer(200, UsageWriteOnly, Pool::Managed, ib), Result::Ok);

  // A logged refusal uses up a number too: the creations are numbered 1 to 6, and the three
  // refused ones, 1, 3 and 5, are the gaps. Unlike a size of 0, a size refused by the power-of-two
  // rule is logged.
  const std::vector<std::string> expected = {
      "createTexture 100x50 Default -> D3DERR_OUTOFVIDEOMEMORY",
      "createTexture 100x50 Managed -> texture 2",
      "createTexture 100x50 Managed -> D3DERR_INVALIDCALL",
      "createTexture 128x64 Managed -> texture 4",
      "createIndexBuffer 200 usage 8 Default -> D3DERR_OUTOFVIDEOMEMORY",
      "createIndexBuffer 200 usage 8 Managed -> indexBuffer 6",
  };
  EXPECT_EQ(device.calls(), expected);
}

TEST(RecordingDevice, BufferLocksStayInsideTheBuffer) {
  Rig rig;
  std::shared_ptr<VertexBuffer> vb;
  ASSERT_EQ(rig.device.createVertexBuffer(100, 0, 0x142, Pool::Managed, vb), Result::Ok);
  struct Case {
    const char* name;
    // A size of 0 means from the offset to the end of the buffer. With 100 bytes, 40 + 60 just
    // fits and 40 + 61 does not. In 32 bits 8 + 0xFFFFFFFC wraps to 4, so a check of the plain sum
    // would let that case through.
    uint32_t offset, size;
    Result result;
    // The expected distance of the locked pointer from the buffer's start; not looked at when the
    // lock is refused.
    ptrdiff_t at;
  };
  const Case cases[] = {
      {"whole", 0, 0, Result::Ok, 0},
      {"to the end", 40, 0, Result::Ok, 40},
      {"exact range", 40, 60, Result::Ok, 40},
      {"one past", 40, 61, Result::InvalidCall, 0},
      {"offset past the end", 101, 0, Result::InvalidCall, 0},
      {"wrapping size", 8, 0xFFFFFFFCu, Result::InvalidCall, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* p = nullptr;
    ASSERT_EQ(vb->lock(c.offset, c.size, 0, p), c.result);
    if (c.result != Result::Ok) continue;
    EXPECT_EQ(static_cast<const uint8_t*>(p) - vb->data(), c.at);
    // A second lock is refused while the first is held. The unlock after it also leaves the buffer
    // ready for the next case, which locks the same one.
    EXPECT_EQ(vb->lock(0, 0, 0, p), Result::InvalidCall);
    EXPECT_EQ(vb->unlock(), Result::Ok);
  }
}

TEST(RecordingDevice, RefusesResourcesOfAnotherDeviceAndSystemMemoryTextures) {
  // Two devices side by side: a resource can be set only on the device that created it.
  Rig rig, other;
  std::shared_ptr<Texture> foreign, cpuOnly;
  std::shared_ptr<VertexBuffer> foreignVb;
  ASSERT_EQ(other.device.createTexture(4, 4, Pool::Managed, foreign), Result::Ok);
  ASSERT_EQ(other.device.createVertexBuffer(96, 0, 0x142, Pool::Managed, foreignVb), Result::Ok);
  // Creating a texture in system memory is allowed; it is setting it on a stage that is refused.
  ASSERT_EQ(rig.device.createTexture(4, 4, Pool::SystemMem, cpuOnly), Result::Ok);
  EXPECT_EQ(rig.device.setTexture(0, foreign), Result::InvalidCall);
  EXPECT_EQ(rig.device.setTexture(0, cpuOnly), Result::InvalidCall);
  EXPECT_EQ(rig.device.setStreamSource(0, foreignVb, 24), Result::InvalidCall);
  // Neither refused texture was left on the stage.
  EXPECT_EQ(rig.device.getTexture(0), nullptr);
}

TEST(RecordingDevice, DrawsLogWhatTheyReadAndHowTheyAreSetUp) {
  DrawRig rig;
  RecordingDevice& device = rig.device;
  std::shared_ptr<Texture> texture;
  ASSERT_EQ(device.createTexture(2, 2, Pool::Managed, texture), Result::Ok);
  // Drops the line of the texture's creation so that the indexes into calls() below start at the
  // first draw.
  device.clearCalls();
  ASSERT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);
  ASSERT_EQ(device.setTexture(0, texture), Result::Ok);
  // One triangle from vertex 1 on, so it reads vertices 1 to 3 of the four.
  ASSERT_EQ(device.drawPrimitive(1, 1), Result::Ok);
  // Only the first vertex's colour changes and the indices are written again as they were, so that
  // the two hashes can be told apart below.
  rig.fill({0xFF102030u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 1, 2, 0, 2, 3});
  ASSERT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);

  const std::vector<std::string>& calls = device.calls();
  // Three draws and one setTexture. Locking and refilling the buffers in between leaves no line.
  ASSERT_EQ(calls.size(), 4u);
  const std::string& first = calls[0];
  // rfind with position 0 can match only at the start, so a result of 0 means that the line begins
  // with this text.
  EXPECT_EQ(first.rfind("drawIndexedPrimitive 0 4 0 2 fvf 142 vertices ", 0), 0u) << first;
  EXPECT_NE(first.find(" indices "), std::string::npos);
  EXPECT_NE(first.find("texture none"), std::string::npos);
  EXPECT_EQ(calls[1], "setTexture 0 texture 3");
  EXPECT_EQ(calls[2].rfind("drawPrimitive 1 1 fvf 142 vertices ", 0), 0u) << calls[2];
  EXPECT_NE(calls[2].find(" texture 3 "), std::string::npos);
  // New vertex bytes: another vertex hash, the same index hash.
  const std::string& third = calls[3];
  EXPECT_NE(third.substr(0, third.find(" indices")), first.substr(0, first.find(" indices")));
  // The 18 characters start at the space before "indices" and reach into the hash that follows the
  // word.
  EXPECT_EQ(third.substr(third.find(" indices"), 18), first.substr(first.find(" indices"), 18));
}

TEST(RecordingDevice, RefusesDrawsThatWouldReadOutsideTheirBuffers) {
  DrawRig rig;
  RecordingDevice& device = rig.device;
  struct Case {
    const char* name;
    // The indices read must lie in minIndex to minIndex + numVertices - 1, and that range must lie
    // in the vertex buffer. For example, 1 and 3 allow indices 1 to 3, so the quad's index 0 is
    // refused, and 0 and 3 refuse its index 3. Two triangles from index 3 would need 9 indices
    // where the buffer has 6. In 32 bits, 0x80000000 triangles * 3 indices * 2 bytes wraps to 0.
    uint32_t minIndex, numVertices, startIndex, primitives;
  };
  const Case cases[] = {
      {"more indices than the buffer has", 0, 4, 3, 2},
      {"no primitives", 0, 4, 0, 0},
      {"an index below the range", 1, 3, 0, 2},
      {"an index above the range", 0, 3, 0, 2},
      {"range past the vertices", 0, 5, 0, 2},
      {"wrapping primitive count", 0, 4, 0, 0x80000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(device.drawIndexedPrimitive(c.minIndex, c.numVertices, c.startIndex, c.primitives),
              Result::InvalidCall);
  }
  EXPECT_EQ(device.drawPrimitive(2, 1), Result::InvalidCall);   // vertices 2..4 of 4
  // In 32 bits, 0x60000000 triangles * 3 vertices * 24 bytes wraps to 0, which would look like a
  // draw that reads nothing.
  EXPECT_EQ(device.drawPrimitive(0, 0x60000000u), Result::InvalidCall);

  // The base vertex moves every index; a huge one must not wrap around.
  device.setIndices(rig.ib, 1);
  // With base 1 the indices 0 to 3 mean vertices 1 to 4, and the buffer ends at vertex 3.
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::InvalidCall);
  // In 32 bits this base plus index 1 is 0, a vertex that exists. The stride set next is as large,
  // to strain the byte offsets too.
  device.setIndices(rig.ib, 0xFFFFFFFFu);
  device.setStreamSource(0, rig.vb, 0xFFFFFFFFu);
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::InvalidCall);
  // The valid setup is put back after each group, so that the next refusal can have only the one
  // cause being tried.
  device.setStreamSource(0, rig.vb, 24);
  device.setIndices(rig.ib, 0);

  // A stride below the format's size, a locked buffer, no format, no scene.
  device.setStreamSource(0, rig.vb, 20);
  // Format 0x142 needs 24 bytes a vertex, so with a stride of 20 a vertex would run into the next.
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::InvalidCall);
  device.setStreamSource(0, rig.vb, 24);
  void* p = nullptr;
  ASSERT_EQ(rig.vb->lock(0, 0, 0, p), Result::Ok);
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::InvalidCall);
  ASSERT_EQ(rig.vb->unlock(), Result::Ok);
  device.endScene();
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::InvalidCall);
  device.beginScene();
  // The refused format leaves 0x142 in place, which is why the draw after it succeeds. That draw
  // also shows that the earlier refusals had their own causes and not a setup that was broken all
  // along.
  EXPECT_EQ(device.setFvf(0x004), Result::InvalidCall);   // pre-transformed: not drawn by this device
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);

  // Nothing refused reached the log: the one draw there is the last.
  int draws = 0;
  // Adds 1 for a line that begins with "draw"; the lines of the state changes made above are
  // passed over.
  for (const std::string& line : device.calls()) draws += line.rfind("draw", 0) == 0;
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(device.calls().back().rfind("drawIndexedPrimitive 0 4 0 2 ", 0), 0u);
}

// The draw-call counter counts what the backend drew, per presented frame.
TEST(RecordingDevice, CountsDrawCallsPerPresentedFrame) {
  DrawRig rig;
  RecordingDevice& device = rig.device;
  ASSERT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);
  ASSERT_EQ(device.drawPrimitive(1, 1), Result::Ok);
  EXPECT_EQ(device.drawIndexedPrimitive(0, 5, 0, 2), Result::InvalidCall);
  EXPECT_EQ(device.drawCallsSincePresent(), 2u) << "a refused draw is not counted";
  EXPECT_EQ(device.drawCallsOfLastFrame(), 0u);
  // A present inside a scene is refused, so the scene is closed before the frame can end.
  device.endScene();
  ASSERT_EQ(device.present(), Result::Ok);
  EXPECT_EQ(device.drawCallsSincePresent(), 0u);
  EXPECT_EQ(device.drawCallsOfLastFrame(), 2u);
  device.beginScene();
  ASSERT_EQ(device.drawPrimitive(0, 1), Result::Ok);
  device.endScene();
  // Present moves the running count to the last frame's and starts again from 0, whether or not it
  // succeeds. So the one draw shows after this failure, and the present that follows reports 0.
  device.failNext(RecordingDevice::Operation::Present, Result::DriverInternalError);
  EXPECT_EQ(device.present(), Result::DriverInternalError);
  EXPECT_EQ(device.drawCallsOfLastFrame(), 1u) << "a failed present still ends the frame's count";
  ASSERT_EQ(device.present(), Result::Ok);
  EXPECT_EQ(device.drawCallsOfLastFrame(), 0u);
}

TEST(RecordingDevice, LightsFollowDirect3DRules) {
  Rig rig;
  RecordingDevice& device = rig.device;
  Light bad;
  // No light type has the value 0. The refused call also leaves light 0 unset, so getLight finds
  // nothing there.
  bad.type = 0;
  EXPECT_EQ(device.setLight(0, bad), Result::InvalidCall);
  Light probe;
  EXPECT_FALSE(device.getLight(0, probe));

  // Switching on a light never set gives the default white directional light.
  EXPECT_EQ(device.lightEnable(3, true), Result::Ok);
  ASSERT_TRUE(device.getLight(3, probe));
  EXPECT_EQ(probe.type, LightType::Directional);
  EXPECT_EQ(probe.diffuse.r, 1.0f);
  EXPECT_EQ(probe.direction.z, 1.0f);
  EXPECT_TRUE(device.getLightEnable(3));

  // Replaces the default light that switching on light 3 has just made. The light stays enabled,
  // so the next lightEnable(3, true) changes nothing and is not logged.
  Light point;
  point.type = LightType::Point;
  point.diffuse = ColorValue{1, 0.5f, 0, 1};
  point.position = Vector3{1, 2, 3};
  point.attenuation0 = 1;
  EXPECT_EQ(device.setLight(3, point), Result::Ok);
  EXPECT_EQ(device.setLight(3, point), Result::Ok);   // unchanged: not logged
  EXPECT_EQ(device.lightEnable(3, true), Result::Ok);
  EXPECT_EQ(device.lightEnable(3, false), Result::Ok);
  // Switching off an unset light does not create it, in contrast to switching one on; the last
  // check of this test looks for light 9 and must not find it.
  EXPECT_EQ(device.lightEnable(9, false), Result::Ok);   // never set, stays unset

  Material m;
  m.diffuse = ColorValue{1, 1, 1, 1};
  m.power = 7;
  EXPECT_EQ(device.setMaterial(m), Result::Ok);
  EXPECT_EQ(device.setMaterial(m), Result::Ok);

  // The first lightEnable accounts for two lines, the light it had to create and the switch
  // itself. The repeated setLight, lightEnable and setMaterial add none.
  const std::vector<std::string> expected = {
      "setLight 3 Directional diffuse 1 1 1 0 specular 0 0 0 0 ambient 0 0 0 0 position 0 0 0 direction 0 0 1 "
      "range 0 falloff 0 attenuation 0 0 0 theta 0 phi 0",
      "lightEnable 3 1",
      "setLight 3 Point diffuse 1 0.5 0 1 specular 0 0 0 0 ambient 0 0 0 0 position 1 2 3 direction 0 0 0 "
      "range 0 falloff 0 attenuation 1 0 0 theta 0 phi 0",
      "lightEnable 3 0",
      "setMaterial diffuse 1 1 1 1 ambient 0 0 0 0 specular 0 0 0 0 emissive 0 0 0 0 power 7",
  };
  EXPECT_EQ(device.calls(), expected);
  EXPECT_FALSE(device.getLight(9, probe));
}

TEST(RecordingDevice, VertexShadersHaveHandlesAndRefusedOnesHaveNone) {
  DrawRig rig;
  RecordingDevice& device = rig.device;
  std::vector<std::string> logged;
  // The sink gets the readable reason for a refusal, while calls() has only the error name.
  device.setLogSink([&logged](const std::string& line) { logged.push_back(line); });
  // Starts at a value other than 0 so that the check below shows that the refused creation wrote
  // the 0.
  uint32_t handle = 99;
  EXPECT_EQ(device.createVertexShader("void nothing() {}", handle), Result::InvalidCall);
  EXPECT_EQ(handle, 0u);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("Vertex shader refused: ", 0), 0u);
  ASSERT_EQ(device.createVertexShader("vec4 vs_main(out vec4 color, out vec2 uv) { return vec4(0.0); }", handle),
            Result::Ok);
  // The refused shader used up no handle, unlike a refused texture or buffer, which takes a
  // number.
  EXPECT_EQ(handle, 1u);

  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // There are 96 constants of four floats: two from 94 fill the last ones, while two from 95 would
  // need a 97th.
  EXPECT_EQ(device.setVertexShaderConstant(94, constants, 2), Result::Ok);
  EXPECT_EQ(device.setVertexShaderConstant(95, constants, 2), Result::InvalidCall);
  EXPECT_EQ(device.setVertexShaderConstant(94, constants, 2), Result::Ok);   // unchanged
  // Constant 94 starts at float 376. Five floats on is the second component of constant 95, taken
  // from constants[5], which is 6.
  EXPECT_EQ(device.state().constants[94 * 4 + 5], 6.0f);

  ASSERT_EQ(device.setVertexShader(handle), Result::Ok);
  // An unknown handle is refused and shader 1 stays set, as the next draw's log line shows.
  EXPECT_EQ(device.setVertexShader(7), Result::InvalidCall);
  ASSERT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);
  EXPECT_EQ(device.deleteVertexShader(handle), Result::Ok);
  EXPECT_EQ(device.deleteVertexShader(handle), Result::InvalidCall);
  // The shader in use is gone: nothing draws until a format or shader is set.
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::InvalidCall);
  EXPECT_EQ(device.setFvf(0x142), Result::Ok);
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);

  const std::vector<std::string>& calls = device.calls();
  // The unchanged constants, the refused handle, the second delete and the draw without a shader
  // leave no line. Deleting the shader in use gives two: the delete and the "setFvf 0" that unsets
  // it. The ninth line is the last draw.
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0], "createVertexShader -> D3DERR_INVALIDCALL");
  EXPECT_EQ(calls[1], "createVertexShader -> 1");
  EXPECT_EQ(calls[2], "setVertexShaderConstant 94 2");
  EXPECT_EQ(calls[3], "setVertexShader 1");
  EXPECT_EQ(calls[4].rfind("drawIndexedPrimitive 0 4 0 2 shader 1 ", 0), 0u) << calls[4];
  EXPECT_EQ(calls[5], "deleteVertexShader 1");
  EXPECT_EQ(calls[6], "setFvf 0");
  EXPECT_EQ(calls[7], "setFvf 142");
}

// Captures the state, disturbs it in several places and applies the capture. The log must then
// hold one line for each value that differs, and nothing for what stayed the same, such as the
// index buffer and the vertex format.
TEST(RecordingDevice, AppliedSnapshotRestoresEveryStateAndSetsOnlyWhatDiffers) {
  DrawRig rig;
  RecordingDevice& device = rig.device;
  std::shared_ptr<Texture> texture, other;
  ASSERT_EQ(device.createTexture(4, 4, Pool::Managed, texture), Result::Ok);
  ASSERT_EQ(device.createTexture(4, 4, Pool::Managed, other), Result::Ok);
  device.setTexture(0, texture);
  device.setRenderState(RenderState::AlphaBlendEnable, 1);
  device.setTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
  Light light;
  light.diffuse = ColorValue{1, 1, 1, 1};
  light.direction = Vector3{0, 0, 1};
  device.setLight(0, light);
  device.lightEnable(0, true);
  Matrix world = Matrix::identity();
  // A translation by 5 along x, so the captured matrix is not the identity it is set to later.
  world.m[3][0] = 5;
  device.setTransform(worldMatrix(2), world);
  const DeviceState snapshot = device.captureState();

  // What a particle effect might do.
  device.setTexture(0, other);
  device.setRenderState(RenderState::AlphaBlendEnable, 0);
  device.setRenderState(RenderState::SrcBlend, Blend::Zero);
  device.setTextureStageState(0, TextureStageState::AddressU, TextureAddress::Mirror);
  device.lightEnable(0, false);
  // Light 5 was unknown when the snapshot was taken, so applying the snapshot must also switch off
  // a light that it has no entry for.
  device.lightEnable(5, true);
  device.setTransform(worldMatrix(2), Matrix::identity());
  // A null buffer is accepted and leaves no stream, so a draw could not succeed until the snapshot
  // puts the vertex buffer back.
  device.setStreamSource(0, nullptr, 0);
  device.setBlendMatrixCount(4);
  device.clearCalls();

  ASSERT_EQ(device.applyState(snapshot), Result::Ok);
  // The order is the one in which applyState goes through the state, not that of the changes
  // above: SrcBlend comes before AlphaBlendEnable although it was changed after it. The values are
  // those from before the capture, such as 256 for the blend matrix count, which this test had not
  // set by then.
  const std::vector<std::string> expected = {
      "renderState SrcBlend 2",
      "renderState AlphaBlendEnable 1",
      "stageState 0 AddressU 3",
      "transform World 2",
      "blendMatrixCount 256",
      "lightEnable 5 0",
      "lightEnable 0 1",
      "setTexture 0 texture 3",
      "setStreamSource 0 vertexBuffer 1 24",
  };
  std::vector<std::string> got = device.calls();
  EXPECT_EQ(got, expected);
  EXPECT_EQ(device.getTexture(0), texture);
  EXPECT_EQ(device.getTransform(worldMatrix(2)), world);
  EXPECT_TRUE(device.getLightEnable(0));
  EXPECT_FALSE(device.getLightEnable(5));
  // Needs the stream and its stride back as well as the format and the indices, so it tests the
  // restored state as a whole.
  EXPECT_EQ(device.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);
}

TEST(RecordingDevice, ResetForgetsTexturesBuffersAndLights) {
  DrawRig rig;
  RecordingDevice& device = rig.device;
  std::shared_ptr<Texture> texture;
  ASSERT_EQ(device.createTexture(4, 4, Pool::Managed, texture), Result::Ok);
  device.setTexture(0, texture);
  device.lightEnable(0, true);
  // The rig leaves its scene open, and a reset inside a scene is refused.
  device.endScene();
  ASSERT_EQ(device.reset(windowed()), Result::Ok);
  EXPECT_EQ(device.getTexture(0), nullptr);
  // The rig still holds its own pointers to both buffers; only the device's settings are emptied,
  // so a caller has to set stream, indices and format again before it draws.
  EXPECT_EQ(device.state().stream, nullptr);
  EXPECT_EQ(device.state().indices, nullptr);
  EXPECT_FALSE(device.getLightEnable(0));
  EXPECT_EQ(device.state().fvf, 0u);
  // The texture itself survives, as managed textures do.
  LockedRect rect;
  // Locking works on the pointer the test kept, though the stage no longer refers to the texture.
  EXPECT_EQ(texture->lock(rect), Result::Ok);
  EXPECT_EQ(texture->unlock(), Result::Ok);
}

} // namespace
