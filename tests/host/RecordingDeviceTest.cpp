// The windowless device: Direct3D 8 defaults in the shadow, change-only
// logging, reset back to the defaults, simulated loss and failures, and the
// CPU clear and read-back.
#include "host/RecordingDevice.h"

#include "host/FakeWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace host::gfx;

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
  Rig() {
    EXPECT_EQ(device.create(window, windowed()), Result::Ok);
    device.clearCalls();
  }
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
  static_assert(sizeof(cases) / sizeof(cases[0]) == kRenderStateCount, "every render state has a case");
  host::FakeWindow window;
  RecordingDevice device;
  ASSERT_EQ(device.create(window, windowed()), Result::Ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(renderStateName(c.state));
    EXPECT_EQ(device.getRenderState(c.state), c.expected);
  }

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
  const Viewport v = device.getViewport();
  EXPECT_EQ(v.width, 800u);
  EXPECT_EQ(v.height, 600u);
}

TEST(RecordingDevice, DepthTestIsOffByDefaultWithoutADepthBuffer) {
  host::FakeWindow window;
  RecordingDevice device;
  PresentParams p = windowed();
  p.autoDepthStencil = false;
  ASSERT_EQ(device.create(window, p), Result::Ok);
  EXPECT_EQ(device.getRenderState(RenderState::ZEnable), ZBuffer::False);
  EXPECT_EQ(device.clear(ClearTarget | ClearZBuffer, 0, 0.0f, 0), Result::InvalidCall);
}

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
  Matrix projection = Matrix::identity();
  projection.m[0][0] = 0.0025f;
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::Lighting, 0);
  device.setTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
  device.setTransform(TransformState::Projection, projection);
  device.setTransform(host::gfx::worldMatrix(3), projection);
  device.setViewport(Viewport{10, 10, 100, 100, 0.0f, 1.0f});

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

TEST(RecordingDevice, LostDeviceRecoversOnlyAfterItMayBeReset) {
  Rig rig;
  RecordingDevice& device = rig.device;
  device.loseDevice();
  EXPECT_EQ(device.present(), Result::DeviceLost);
  EXPECT_EQ(device.testCooperativeLevel(), Result::DeviceLost);
  EXPECT_EQ(device.reset(windowed()), Result::DeviceLost);
  // A lost device still takes calls but draws nothing.
  EXPECT_EQ(device.clear(ClearTarget, 0xFFFF0000u, 0.0f, 0), Result::Ok);
  EXPECT_EQ(device.pixel(0, 0), 0u);

  device.allowReset();
  EXPECT_EQ(device.testCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(device.reset(windowed()), Result::Ok);
  EXPECT_EQ(device.testCooperativeLevel(), Result::Ok);
  EXPECT_EQ(device.present(), Result::Ok);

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
  device.failNext(RecordingDevice::Operation::Reset, Result::OutOfVideoMemory, 2);
  device.setRenderState(RenderState::Lighting, 0);
  EXPECT_EQ(device.reset(windowed(1024, 768)), Result::OutOfVideoMemory);
  EXPECT_EQ(device.reset(windowed(1024, 768)), Result::OutOfVideoMemory);
  // A failed reset keeps the old parameters and states.
  EXPECT_EQ(device.presentParams().backBufferWidth, 800u);
  EXPECT_EQ(device.getRenderState(RenderState::Lighting), 0u);
  EXPECT_EQ(device.reset(windowed(1024, 768)), Result::Ok);
  EXPECT_EQ(device.presentParams().backBufferWidth, 1024u);

  device.failNext(RecordingDevice::Operation::Present, Result::DriverInternalError);
  EXPECT_EQ(device.present(), Result::DriverInternalError);
  EXPECT_EQ(device.present(), Result::Ok);
  EXPECT_FALSE(device.isLost());
}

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
    if (device.isCreated()) continue;
    p.depthFormat = DepthFormat::D15S1;
    EXPECT_EQ(device.create(window, p), c.d15s1);
    EXPECT_EQ(device.isCreated(), c.d15s1 == Result::Ok);
  }
}

TEST(RecordingDevice, RefusesCallsOutOfOrderOrOutOfBounds) {
  Rig rig;
  RecordingDevice& device = rig.device;
  EXPECT_EQ(device.endScene(), Result::InvalidCall);
  EXPECT_EQ(device.beginScene(), Result::Ok);
  EXPECT_EQ(device.beginScene(), Result::InvalidCall);
  EXPECT_EQ(device.present(), Result::InvalidCall);
  EXPECT_EQ(device.reset(windowed()), Result::InvalidCall);
  EXPECT_EQ(device.endScene(), Result::Ok);
  EXPECT_EQ(device.present(), Result::Ok);

  std::vector<uint8_t> pixels;
  EXPECT_EQ(device.readBack(790, 0, 11, 1, pixels), Result::InvalidCall);
  EXPECT_EQ(device.readBack(0, 0, 0, 1, pixels), Result::InvalidCall);
  EXPECT_EQ(device.readBack(-1, 0, 1, 1, pixels), Result::InvalidCall);
  EXPECT_EQ(device.setViewport(Viewport{700, 0, 101, 10, 0.0f, 1.0f}), Result::InvalidCall);
  EXPECT_EQ(device.setViewport(Viewport{0, 0, 10, 10, 0.5f, 0.25f}), Result::InvalidCall);
  EXPECT_EQ(device.clear(0, 0, 0.0f, 0), Result::InvalidCall);
  EXPECT_EQ(device.clear(ClearZBuffer, 0, 1.5f, 0), Result::InvalidCall);
  EXPECT_EQ(device.setRenderState(RenderState::Count, 1), Result::InvalidCall);
  EXPECT_EQ(device.setTextureStageState(8, TextureStageState::ColorOp, 1), Result::InvalidCall);
  EXPECT_EQ(device.setTransform(static_cast<TransformState>(7), Matrix::identity()), Result::InvalidCall);
  EXPECT_EQ(device.calls(), (std::vector<std::string>{"beginScene", "endScene", "present"}));
}

// Colour of pixel (x, y) (y down, in the rectangle read) of a bottom-up BGR
// bitmap of width w and height h, as 0xRRGGBB.
uint32_t bgrAt(const std::vector<uint8_t>& bitmap, int w, int h, int x, int y) {
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const uint8_t* p = &bitmap[size_t(h - 1 - y) * stride + size_t(x) * 3];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(RecordingDevice, ClearFillsTheViewportAndReadsBackBottomUp) {
  Rig rig;
  RecordingDevice& device = rig.device;
  ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0xFF102030u, 1.0f, 7), Result::Ok);
  ASSERT_EQ(device.setViewport(Viewport{2, 1, 2, 2, 0.0f, 1.0f}), Result::Ok);
  ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0x80A0B0C0u, 0.25f, 0x15A), Result::Ok);

  std::vector<uint8_t> bitmap;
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
  ASSERT_EQ(device.readDepthStencil(2, 0, 1, 2, depth, stencil), Result::Ok);
  EXPECT_EQ(depth, (std::vector<float>{1.0f, 0.25f}));
  EXPECT_EQ(stencil, (std::vector<uint8_t>{7, 0x5A}));   // 8 stencil bits keep the low byte
}

TEST(RecordingDevice, NamesResultsAsDirect3DDoes) {
  struct Case {
    Result result;
    const char* name;
  };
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

} // namespace
