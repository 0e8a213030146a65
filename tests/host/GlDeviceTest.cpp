// The OpenGL device: the projection fix, and, on a real display (Xvfb with
// Mesa's software renderer in tools/test.sh), exact clear colours, clears that
// ignore the write states, the read-back layout, GL state in step with the
// shadow, and a full-screen back buffer that really covers the desktop.
#include "host/GlDevice.h"

#include "host/FakeWindow.h"
#include "host/SdlWindow.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace host::gfx;

PresentParams params(uint32_t w, uint32_t h, bool windowed = true) {
  PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  p.windowed = windowed;
  p.autoDepthStencil = true;
  p.depthFormat = DepthFormat::D24S8;
  return p;
}

// Direct3D's off-centre left-handed orthographic projection.
Matrix orthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  Matrix m = Matrix::identity();
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = 1.0f / (zf - zn);
  m.m[3][0] = (l + r) / (l - r);
  m.m[3][1] = (t + b) / (b - t);
  m.m[3][2] = zn / (zn - zf);
  return m;
}

struct Vec4 {
  float x, y, z, w;
};

Vec4 transform(const Vec4& v, const Matrix& m) {
  Vec4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
  return r;
}

TEST(GlDevice, ProjectionPutsDirect3DPixelCentresOnGlPixelCentres) {
  const Matrix p = GlDevice::adjustProjection(orthoOffCenterLH(0, 800, 600, 0, -8000, 8000), 800, 600);
  struct Case {
    const char* name;
    Vec4 in;
    float windowX, windowY, depth;   // GL window coordinates (y up) and depth 0..1
  };
  const Case cases[] = {
      // D3D's pixel centre (0, 0) is the top-left pixel: GL's centre (0.5, 599.5).
      {"top-left pixel, near plane", {0, 0, -8000, 1}, 0.5f, 599.5f, 0.0f},
      {"centre, far plane", {400, 300, 8000, 1}, 400.5f, 299.5f, 1.0f},
      {"bottom-right pixel, z 0", {799, 599, 0, 1}, 799.5f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec4 clip = transform(c.in, p);
    ASSERT_FLOAT_EQ(clip.w, 1.0f);
    EXPECT_NEAR((clip.x + 1.0f) * 0.5f * 800.0f, c.windowX, 1e-3);
    EXPECT_NEAR((clip.y + 1.0f) * 0.5f * 600.0f, c.windowY, 1e-3);
    EXPECT_NEAR((clip.z + 1.0f) * 0.5f, c.depth, 1e-6);   // GL clip z runs -1..1
  }
}

TEST(GlDevice, RefusesAWindowWithoutAGlSurface) {
  host::FakeWindow window;
  window.create(L"", true);
  GlDevice device;
  EXPECT_EQ(device.create(window, params(800, 600)), Result::InvalidCall);
  EXPECT_FALSE(device.isCreated());
}

// A shown SDL window with a created GL device of the window's size.
struct GlRig {
  explicit GlRig(uint32_t w = 320, uint32_t h = 240) {
    if (!window.create(L"GlDevice test", false)) return;
    window.setClientRect({0, 0, int(w), int(h)});
    window.pump();
    result = device.create(window, params(w, h));
  }
  host::SdlWindow window;
  GlDevice device;
  Result result = Result::InvalidCall;
};

uint32_t bgrAt(const std::vector<uint8_t>& bitmap, int w, int h, int x, int y) {
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const uint8_t* p = &bitmap[size_t(h - 1 - y) * stride + size_t(x) * 3];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(GlDevice, ClearColourReadsBackExactly) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  EXPECT_TRUE(device.supportsDepthFormat(DepthFormat::D24S8)) << device.description();

  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF102030u, 0xFFFF0000u, 0xFF00FF00u,
                              0xFF0000FFu, 0x00808080u, 0xFF010203u, 0xFFFEFDFCu};
  for (uint32_t argb : colours) {
    SCOPED_TRACE(std::to_string(argb));
    ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, argb, 0.0f, 0), Result::Ok);
    std::vector<uint8_t> bitmap;
    ASSERT_EQ(device.readBack(0, 0, 320, 240, bitmap), Result::Ok);
    const uint32_t rgb = argb & 0xFFFFFF;
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) wrong += bgrAt(bitmap, 320, 240, x, y) != rgb;
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(device.present(), Result::Ok);
  EXPECT_EQ(device.testCooperativeLevel(), Result::Ok);
}

TEST(GlDevice, ClearIgnoresDisabledDepthAndStencilWrites) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;

  ASSERT_EQ(device.clear(ClearZBuffer | ClearStencil, 0, 1.0f, 0), Result::Ok);
  // The sprite states turn depth writes off; the next frame's clear must still
  // reset the depth buffer to 0.
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::StencilWriteMask, 0);
  ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0xFF000000u, 0.25f, 0x5A), Result::Ok);

  std::vector<float> depth;
  std::vector<uint8_t> stencil;
  ASSERT_EQ(device.readDepthStencil(0, 0, 320, 240, depth, stencil), Result::Ok);
  int wrongDepth = 0, wrongStencil = 0;
  for (float d : depth) wrongDepth += std::fabs(d - 0.25f) > 1e-5f;
  for (uint8_t s : stencil) wrongStencil += s != 0x5A;
  EXPECT_EQ(wrongDepth, 0);
  EXPECT_EQ(wrongStencil, 0);
  // The write states are in force again after the clear.
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

TEST(GlDevice, ReadBackIsBottomUpBgrWithPaddedRowsAndViewportClearsAreYDown) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;

  ASSERT_EQ(device.clear(ClearTarget, 0xFF102030u, 0.0f, 0), Result::Ok);
  // A 2x2 block at (2, 1), measured from the top-left corner.
  ASSERT_EQ(device.setViewport(Viewport{2, 1, 2, 2, 0.0f, 1.0f}), Result::Ok);
  ASSERT_EQ(device.clear(ClearTarget, 0xFFA0B0C0u, 0.0f, 0), Result::Ok);

  std::vector<uint8_t> bitmap(1, 0xEE);
  ASSERT_EQ(device.readBack(1, 0, 5, 4, bitmap), Result::Ok);
  ASSERT_EQ(bitmap.size(), 16u * 4u);   // 15 bytes of pixels, padded to 16
  // The first row of the bitmap is the lowest row of the rectangle: y = 3.
  EXPECT_EQ(bitmap[0], 0x30);   // blue first
  EXPECT_EQ(bitmap[1], 0x20);
  EXPECT_EQ(bitmap[2], 0x10);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
      const bool inside = x + 1 >= 2 && x + 1 < 4 && y >= 1 && y < 3;
      EXPECT_EQ(bgrAt(bitmap, 5, 4, x, y), inside ? 0xA0B0C0u : 0x102030u);
    }
}

TEST(GlDevice, GlStateFollowsTheShadowThroughChangesAndReset) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{}) << "after create";

  // The sprite, mesh and stencil states the engine sets.
  const std::pair<RenderState, uint32_t> changes[] = {
      {RenderState::AlphaBlendEnable, 1}, {RenderState::AlphaTestEnable, 1},
      {RenderState::SrcBlend, Blend::SrcAlpha}, {RenderState::DestBlend, Blend::InvSrcAlpha},
      {RenderState::AlphaFunc, Cmp::Greater}, {RenderState::AlphaRef, 0x88},
      {RenderState::Lighting, 0}, {RenderState::CullMode, Cull::None},
      {RenderState::ZEnable, ZBuffer::False}, {RenderState::ZWriteEnable, 0},
      {RenderState::ZFunc, Cmp::Greater}, {RenderState::FillMode, Fill::Wireframe},
      {RenderState::StencilEnable, 1}, {RenderState::StencilFunc, Cmp::Equal},
      {RenderState::StencilRef, 1}, {RenderState::StencilPass, StencilOp::Replace},
      {RenderState::StencilWriteMask, 0x0F}, {RenderState::Ambient, 0xFF336699u},
      {RenderState::BlendOp, BlendOperation::RevSubtract}, {RenderState::DitherEnable, 1},
      {RenderState::CullMode, Cull::CW},
  };
  for (const auto& change : changes) ASSERT_EQ(device.setRenderState(change.first, change.second), Result::Ok);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{}) << "after changes";

  ASSERT_EQ(device.reset(params(320, 240)), Result::Ok);
  EXPECT_EQ(device.getRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device.getRenderState(RenderState::CullMode), Cull::CCW);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{}) << "after reset";
}

TEST(GlDevice, FullScreenBackBufferCoversTheDesktop) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  const host::Size desktop = rig.window.desktopMode();
  ASSERT_GT(desktop.width, 320);

  ASSERT_TRUE(rig.window.setFullscreenDesktop(true)) << rig.window.errorText();
  rig.window.pump();
  ASSERT_EQ(device.reset(params(uint32_t(desktop.width), uint32_t(desktop.height), false)), Result::Ok);
  ASSERT_EQ(device.clear(ClearTarget, 0xFF204060u, 0.0f, 0), Result::Ok);
  std::vector<uint8_t> bitmap;
  // The far corners exist only when the drawable really grew to the desktop.
  ASSERT_EQ(device.readBack(desktop.width - 2, desktop.height - 2, 2, 2, bitmap), Result::Ok);
  EXPECT_EQ(bgrAt(bitmap, 2, 2, 1, 1), 0x204060u);
  ASSERT_EQ(device.readBack(0, 0, 2, 2, bitmap), Result::Ok);
  EXPECT_EQ(bgrAt(bitmap, 2, 2, 0, 0), 0x204060u);
  EXPECT_EQ(device.present(), Result::Ok);

  ASSERT_TRUE(rig.window.setFullscreenDesktop(false)) << rig.window.errorText();
  rig.window.pump();
  ASSERT_EQ(device.reset(params(320, 240)), Result::Ok);
  ASSERT_EQ(device.clear(ClearTarget, 0xFF0A0B0Cu, 0.0f, 0), Result::Ok);
  ASSERT_EQ(device.readBack(0, 0, 320, 240, bitmap), Result::Ok);
  EXPECT_EQ(bgrAt(bitmap, 320, 240, 0, 0), 0x0A0B0Cu);
  EXPECT_EQ(bgrAt(bitmap, 320, 240, 319, 239), 0x0A0B0Cu);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

} // namespace
