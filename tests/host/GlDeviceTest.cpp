// The OpenGL device: the projection fix, and, on a real display (Xvfb with
// Mesa's software renderer in tools/test.sh), exact clear colours, clears that
// ignore the write states, the read-back layout, GL state in step with the
// shadow, a full-screen back buffer that really covers the desktop, and
// drawing: exact texels of a 1:1 quad, blending, culling by winding, texture
// addressing, lighting (also of scaled meshes), vertex blending and vertex
// shaders.
#include "host/GlDevice.h"

#include "host/FakeWindow.h"
#include "host/SdlWindow.h"
#include "support/Display.h"
#include "support/GlWindow.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <dlfcn.h>   // dlsym: which GL binding the device runs on
#include <link.h>    // dl_iterate_phdr: which libraries are loaded
#include <strings.h> // strcasecmp

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace host::gfx;

using test::channelDiff;
using test::orthoOffCenterLH;
using test::presentParams;
using test::rgbAt;
using test::spriteStates;

// A row vector, as Direct3D multiplies it: vector on the left, matrix on the right.
struct Vec4 {
  float x, y, z, w;
};

// Each result component is the dot product of v with a column of m, so a translation sits in row 3
// and is scaled by w. With w = 1, x gains m[3][0].
Vec4 transform(const Vec4& v, const Matrix& m) {
  Vec4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
  return r;
}

// The adjusted matrix must move the picture by half a pixel and widen the depth range. Direct3D's
// x = 0 lies at clip -1; adding 1/800 gives window x (1/800) * 400 = 0.5. Near-plane depth 0
// becomes GL's clip z -1.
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
    // The checks below use clip coordinates without dividing by w, which holds only while w stays
    // 1.
    ASSERT_FLOAT_EQ(clip.w, 1.0f);
    EXPECT_NEAR((clip.x + 1.0f) * 0.5f * 800.0f, c.windowX, 1e-3);
    EXPECT_NEAR((clip.y + 1.0f) * 0.5f * 600.0f, c.windowY, 1e-3);
    EXPECT_NEAR((clip.z + 1.0f) * 0.5f, c.depth, 1e-6);   // GL clip z runs -1..1
  }
}

// The refusal must come as a result code and leave the device uncreated. It happens without a GL
// context, so this test runs without a display.
TEST(GlDevice, RefusesAWindowWithoutAGlSurface) {
  host::FakeWindow window;
  window.create(L"", true);
  GlDevice device;
  EXPECT_EQ(device.create(window, presentParams(800, 600)), Result::InvalidCall);
  EXPECT_FALSE(device.isCreated());
}

// A shown SDL window with a created GL device of the window's size.
struct GlRig : test::GlWindow {
  // Creation may fail without throwing, so each test asserts rig.result before it touches the
  // device.
  explicit GlRig(uint32_t w = 320, uint32_t h = 240) : GlWindow(w, h, L"GlDevice test") {}
};

// True when the variable asks SDL for EGL on X11, read as SDL reads a
// boolean hint: unset, "0" and "false" (any case) do not.
bool eglAskedFor() {
  const char* value = std::getenv("SDL_VIDEO_X11_FORCE_EGL");
  if (value == nullptr || *value == 0) return false;
  return std::string(value) != "0" && strcasecmp(value, "false") != 0;
}

bool eglLoaded() {
  bool found = false;
  // Walks the shared objects of the process. The callback is a plain function pointer and cannot
  // capture, so the flag travels through the data argument.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // A substring match finds the library whatever its directory or version suffix, such as
        // libEGL.so.1.
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libEGL") != nullptr)
          *static_cast<bool*>(data) = true;
        // Zero tells dl_iterate_phdr to go on to the next object; the walk runs to the end even
        // after a match.
        return 0;
      },
      &found);
  return found;
}

// On X11 the device draws through GLX: with Mesa's software renderer it shows
// frames from shared memory, where EGL copies each through the X connection.
// One GL binding only is loaded.
TEST(GlDevice, DrawsThroughGlxOnX11) {
  QM_REQUIRE_DISPLAY();
  if (eglAskedFor()) GTEST_SKIP() << "EGL asked for by SDL_VIDEO_X11_FORCE_EGL";
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  if (rig.window.videoDriver() != "x11") GTEST_SKIP() << "video driver " << rig.window.videoDriver();
  using CurrentContext = void* (*)();
  // Looked up at run time among the libraries already loaded, so the test itself needs no GLX at
  // link time and can report its absence as a failure.
  const auto current = reinterpret_cast<CurrentContext>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
  ASSERT_NE(current, nullptr) << "no GLX in the process";
  // GLX returns null when the calling thread has no GLX context current, which would be so if the
  // device had made its context through EGL.
  EXPECT_NE(current(), nullptr) << "the device's context is no GLX context";
  EXPECT_FALSE(eglLoaded()) << "the EGL library is loaded beside GLX";
}

TEST(GlDevice, ClearColourReadsBackExactly) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  EXPECT_TRUE(device.supportsDepthFormat(DepthFormat::D24S8)) << device.description();

  // The primaries and the colours with three different channels expose swapped or shifted
  // channels. 0x00808080 has zero alpha and must still arrive as full grey: a clear does not
  // blend. 0x010203 and 0xFEFDFC catch rounding near both ends of the range.
  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF102030u, 0xFFFF0000u, 0xFF00FF00u,
                              0xFF0000FFu, 0x00808080u, 0xFF010203u, 0xFFFEFDFCu};
  for (uint32_t argb : colours) {
    SCOPED_TRACE(std::to_string(argb));
    ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, argb, 0.0f, 0), Result::Ok);
    std::vector<uint8_t> bitmap;
    ASSERT_EQ(device.readBack(0, 0, 320, 240, bitmap), Result::Ok);
    const uint32_t rgb = argb & 0xFFFFFF;
    // Wrong pixels are counted and checked once, since one expectation per pixel could print 76800
    // failures for a single bad colour.
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) wrong += rgbAt(bitmap, 320, 240, x, y) != rgb;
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

  // Starts from depth 1 and stencil 0, values unlike those of the second clear, so a clear held
  // back by the write states would leave them visible.
  ASSERT_EQ(device.clear(ClearZBuffer | ClearStencil, 0, 1.0f, 0), Result::Ok);
  // The sprite states turn depth writes off; the next frame's clear must still
  // reset the depth buffer to 0.
  device.setRenderState(RenderState::ZWriteEnable, 0);
  device.setRenderState(RenderState::StencilWriteMask, 0);
  // GL's own clear obeys the depth and stencil write masks, while Direct3D's does not. The device
  // therefore has to open the masks for the clear and put them back, which the mismatch check at
  // the end confirms.
  ASSERT_EQ(device.clear(ClearTarget | ClearZBuffer | ClearStencil, 0xFF000000u, 0.25f, 0x5A), Result::Ok);

  std::vector<float> depth;
  std::vector<uint8_t> stencil;
  ASSERT_EQ(device.readDepthStencil(0, 0, 320, 240, depth, stencil), Result::Ok);
  int wrongDepth = 0, wrongStencil = 0;
  // 0.25 has no exact value in a 24-bit depth buffer, so a small tolerance is needed; 1e-5 is
  // still far wider than one depth step of about 6e-8.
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
  // The viewport limits this clear to columns 2 and 3 and rows 1 and 2. GL counts rows from the
  // bottom, so a device that passed y on unchanged would colour rows near the lower edge.
  ASSERT_EQ(device.clear(ClearTarget, 0xFFA0B0C0u, 0.0f, 0), Result::Ok);

  // Starts with the wrong size and a junk byte, so readBack() has to resize the vector and
  // overwrite what was there.
  std::vector<uint8_t> bitmap(1, 0xEE);
  ASSERT_EQ(device.readBack(1, 0, 5, 4, bitmap), Result::Ok);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16.
  ASSERT_EQ(bitmap.size(), 16u * 4u);   // 15 bytes of pixels, padded to 16
  // The first row of the bitmap is the lowest row of the rectangle: y = 3.
  EXPECT_EQ(bitmap[0], 0x30);   // blue first
  EXPECT_EQ(bitmap[1], 0x20);
  EXPECT_EQ(bitmap[2], 0x10);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
      // The rectangle starts at column 1, so x + 1 is the column in the back buffer. The block
      // shows at x = 1 and 2, while y needs no shift.
      const bool inside = x + 1 >= 2 && x + 1 < 4 && y >= 1 && y < 3;
      EXPECT_EQ(rgbAt(bitmap, 5, 4, x, y), inside ? 0xA0B0C0u : 0x102030u);
    }
}

TEST(GlDevice, GlStateFollowsTheShadowThroughChangesAndReset) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  // The device keeps its own copy of the Direct3D states. An empty list means that GL agrees with
  // that copy.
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
  // Applied in list order, and order matters for CullMode: None switches culling off, and the last
  // entry, CW, must switch it on again. A device that updated the face but not the enable would
  // show up as a mismatch.
  for (const auto& change : changes) ASSERT_EQ(device.setRenderState(change.first, change.second), Result::Ok);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{}) << "after changes";

  // A reset returns the render states to their defaults, here blending off and counter-clockwise
  // culling, and GL has to follow.
  ASSERT_EQ(device.reset(presentParams(320, 240)), Result::Ok);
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
  // The desktop must be wider than the first back buffer, or the far corner read below would have
  // existed before the change.
  ASSERT_GT(desktop.width, 320);

  // The order is window first, then its events, then the device reset to the new size. The way
  // back to 320 by 240 below keeps the same order.
  ASSERT_TRUE(rig.window.setFullscreenDesktop(true)) << rig.window.errorText();
  rig.window.pump();
  ASSERT_EQ(device.reset(presentParams(uint32_t(desktop.width), uint32_t(desktop.height), false)), Result::Ok);
  ASSERT_EQ(device.clear(ClearTarget, 0xFF204060u, 0.0f, 0), Result::Ok);
  std::vector<uint8_t> bitmap;
  // The far corners exist only when the drawable really grew to the desktop.
  ASSERT_EQ(device.readBack(desktop.width - 2, desktop.height - 2, 2, 2, bitmap), Result::Ok);
  EXPECT_EQ(rgbAt(bitmap, 2, 2, 1, 1), 0x204060u);
  ASSERT_EQ(device.readBack(0, 0, 2, 2, bitmap), Result::Ok);
  EXPECT_EQ(rgbAt(bitmap, 2, 2, 0, 0), 0x204060u);
  EXPECT_EQ(device.present(), Result::Ok);

  ASSERT_TRUE(rig.window.setFullscreenDesktop(false)) << rig.window.errorText();
  rig.window.pump();
  ASSERT_EQ(device.reset(presentParams(320, 240)), Result::Ok);
  // A new colour, so pixels left over from the full-screen picture cannot pass the two corner
  // checks.
  ASSERT_EQ(device.clear(ClearTarget, 0xFF0A0B0Cu, 0.0f, 0), Result::Ok);
  ASSERT_EQ(device.readBack(0, 0, 320, 240, bitmap), Result::Ok);
  EXPECT_EQ(rgbAt(bitmap, 320, 240, 0, 0), 0x0A0B0Cu);
  EXPECT_EQ(rgbAt(bitmap, 320, 240, 319, 239), 0x0A0B0Cu);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

// --- Drawing ------------------------------------------------------------------

struct SpriteVertex {
  // Matches format 0x142 byte for byte: position at 0, colour at 12, texture coordinates at 16, 24
  // bytes in all. Reordering the fields would break the draws.
  float x, y, z;
  uint32_t color;
  float u, v;
};

// Puts vertices (and indices, when given) into new buffers set on the device.
void setGeometry(Device& d, const void* vertices, uint32_t bytes, uint32_t stride, uint32_t fvf,
                 const std::vector<uint16_t>& indices = {}) {
  // The local pointers end with this function, so later draws depend on what the device keeps. A
  // failed ASSERT here leaves only this helper; the calling test carries on.
  std::shared_ptr<VertexBuffer> vb;
  ASSERT_EQ(d.createVertexBuffer(bytes, UsageWriteOnly, fvf, Pool::Managed, vb), Result::Ok);
  void* p = nullptr;
  ASSERT_EQ(vb->lock(0, 0, 0, p), Result::Ok);
  std::memcpy(p, vertices, bytes);
  ASSERT_EQ(vb->unlock(), Result::Ok);
  ASSERT_EQ(d.setStreamSource(0, vb, stride), Result::Ok);
  // Without indices the index buffer of an earlier call stays set, which does not matter to
  // callers that go on to drawPrimitive().
  if (indices.empty()) return;
  std::shared_ptr<IndexBuffer> ib;
  // The size is in bytes, two for each 16-bit index.
  ASSERT_EQ(d.createIndexBuffer(uint32_t(indices.size() * 2), UsageWriteOnly, Pool::Managed, ib), Result::Ok);
  ASSERT_EQ(ib->lock(0, 0, 0, p), Result::Ok);
  std::memcpy(p, indices.data(), indices.size() * 2);
  ASSERT_EQ(ib->unlock(), Result::Ok);
  ASSERT_EQ(d.setIndices(ib, 0), Result::Ok);
}

// A sprite quad from (x0, y0) to (x1, y1) in device pixels, one colour, drawn
// indexed as the batch draws sprites.
void drawQuad(Device& d, float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
  // The corners run clockwise on screen from the top left. Triangles 0 1 2 and 0 2 3 share the
  // diagonal and keep that winding, so culling of counter-clockwise faces leaves the quad whole.
  const SpriteVertex v[4] = {{x0, y0, 0, color, u0, v0},
                             {x1, y0, 0, color, u1, v0},
                             {x1, y1, 0, color, u1, v1},
                             {x0, y1, 0, color, u0, v1}};
  // Four vertices and two triangles: 24 is both the struct's size and the stride, and the buffer's
  // format has to describe that same layout.
  setGeometry(d, v, sizeof v, sizeof(SpriteVertex), 0x142, {0, 1, 2, 0, 2, 3});
  ASSERT_EQ(d.drawIndexedPrimitive(0, 4, 0, 2), Result::Ok);
}

// Takes w * h pixels as 0xAARRGGBB, top row first. It uses EXPECT because ASSERT needs a void
// function, so it returns null when creation fails and the caller has to cope with that.
std::shared_ptr<Texture> makeTexture(Device& d, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
  std::shared_ptr<Texture> t;
  EXPECT_EQ(d.createTexture(w, h, Pool::Managed, t), Result::Ok);
  if (!t) return t;
  LockedRect rect;
  EXPECT_EQ(t->lock(rect), Result::Ok);
  // Copied row by row because the locked pitch, in bytes, may be larger than w * 4.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, &argb[size_t(y) * w], size_t(w) * 4);
  EXPECT_EQ(t->unlock(), Result::Ok);
  return t;
}

// The back buffer's colour (0xRRGGBB) at (x, y), y down.
uint32_t pixelAt(Device& d, int x, int y) {
  std::vector<uint8_t> bitmap;
  EXPECT_EQ(d.readBack(x, y, 1, 1, bitmap), Result::Ok);
  // The fallback has bits above the low 24, so it cannot equal a 0xRRGGBB colour and a failed read
  // cannot pass for a pixel.
  return bitmap.size() >= 3 ? rgbAt(bitmap, 1, 1, 0, 0) : 0xDEADBEEFu;
}

TEST(GlDevice, OneToOneTexturedQuadReproducesTheTexelsExactly) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);

  const uint32_t w = 13, h = 7;   // odd sizes: no symmetry hides an off-by-one
  std::vector<uint32_t> texels = test::testPattern(w, h);
  // Opaque texels keep blending and the alpha test out of the comparison, so each pixel should
  // equal its texel.
  for (uint32_t& t : texels) t |= 0xFF000000u;
  const std::shared_ptr<Texture> texture = makeTexture(device, w, h, texels);
  ASSERT_TRUE(texture);
  ASSERT_EQ(device.setTexture(0, texture), Result::Ok);

  struct Case {
    const char* name;
    uint32_t filter;
    bool swizzle;
  };
  const Case cases[] = {
      {"point filtering", TextureFilter::Point, false},
      {"linear filtering samples texel centres", TextureFilter::Linear, false},
      {"point filtering, colours swizzled on the CPU", TextureFilter::Point, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.forceColourSwizzle(c.swizzle);
    device.setTextureStageState(0, TextureStageState::MagFilter, c.filter);
    device.setTextureStageState(0, TextureStageState::MinFilter, c.filter);
    ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    ASSERT_EQ(device.beginScene(), Result::Ok);
    // As the batch places sprites in a window: corners half a pixel up and left.
    const int x0 = 20, y0 = 30;
    // Direct3D's pixel centres lie on whole numbers. With the left edge at 19.5, the centre of
    // pixel 20 falls half a texel inside, at u = 0.5 / 13, the centre of texel 0. Linear filtering
    // then has no neighbour to mix in.
    drawQuad(device, x0 - 0.5f, y0 - 0.5f, x0 + w - 0.5f, y0 + h - 0.5f, 0xFFFFFFFFu);
    ASSERT_EQ(device.endScene(), Result::Ok);

    std::vector<uint8_t> bitmap;
    // Reads one pixel more on each side. That border must stay black, which catches a quad that is
    // shifted or a pixel too large.
    ASSERT_EQ(device.readBack(x0 - 1, y0 - 1, int(w) + 2, int(h) + 2, bitmap), Result::Ok);
    int wrong = 0;
    for (int y = 0; y < int(h) + 2; ++y)
      for (int x = 0; x < int(w) + 2; ++x) {
        const bool inside = x >= 1 && y >= 1 && x <= int(w) && y <= int(h);
        // The border shifts the picture by one, so bitmap pixel (1, 1) is texel (0, 0).
        const uint32_t want = inside ? texels[size_t(y - 1) * w + size_t(x - 1)] & 0xFFFFFF : 0;
        const uint32_t got = rgbAt(bitmap, int(w) + 2, int(h) + 2, x, y);
        if (got != want) {
          ++wrong;
          ADD_FAILURE() << "pixel " << x - 1 << "," << y - 1 << " got " << std::hex << got << " want " << want;
          // Gives up after six reported pixels, since a shifted picture would otherwise fill the
          // log.
          if (wrong > 5) return;
        }
      }
  }
  // The switch stays on the device after the last case, so it is turned back before the final
  // check.
  device.forceColourSwizzle(false);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

TEST(GlDevice, VertexColoursKeepTheirChannelsOnBothColourPaths) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  for (bool swizzle : {false, true}) {
    SCOPED_TRACE(swizzle ? "swizzled" : "BGRA arrays");
    device.forceColourSwizzle(swizzle);
    ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    device.beginScene();
    // All three channels differ, so a swap of red and blue would read back as 0x996633. Both ways
    // of handing the colours to GL must give the same result.
    drawQuad(device, 10, 10, 20, 20, 0xFF336699u);   // untextured: the vertex colour
    device.endScene();
    EXPECT_EQ(pixelAt(device, 15, 15), 0x336699u);
  }
}

TEST(GlDevice, BlendsAsTheBlendStatesSay) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  struct Case {
    const char* name;
    uint32_t src, dest, alphaBlend;
    uint32_t background, colour, expected;
  };
  // Worked for "alpha": 0x80 is 128/255, so red is 128 and the blue background keeps 127/255 of
  // 255, or 127, giving 0x80007F. For "multiply", red is 0x80 * 0x80 / 255 = 64.25, or 0x40. In
  // "dest colour" the source alpha is 0, so just white times the background remains.
  const Case cases[] = {
      {"alpha", Blend::SrcAlpha, Blend::InvSrcAlpha, 1, 0xFF0000FFu, 0x80FF0000u, 0x80007Fu},
      {"additive", Blend::SrcAlpha, Blend::One, 1, 0xFF0000FFu, 0x80FF0000u, 0x8000FFu},
      {"multiply", Blend::Zero, Blend::SrcColor, 1, 0xFF80FF40u, 0xFF808080u, 0x408020u},
      {"dest colour", Blend::DestColor, Blend::SrcAlpha, 1, 0xFF808080u, 0x00FFFFFFu, 0x808080u},
      {"blending off", Blend::SrcAlpha, Blend::InvSrcAlpha, 0, 0xFF0000FFu, 0x80FF0000u, 0xFF0000u},
  };
  // No fragment may be dropped for its alpha; the "dest colour" case draws with alpha 0.
  device.setRenderState(RenderState::AlphaTestEnable, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.setRenderState(RenderState::SrcBlend, c.src);
    device.setRenderState(RenderState::DestBlend, c.dest);
    device.setRenderState(RenderState::AlphaBlendEnable, c.alphaBlend);
    ASSERT_EQ(device.clear(ClearTarget, c.background, 0.0f, 0), Result::Ok);
    device.beginScene();
    drawQuad(device, 10, 10, 20, 20, c.colour);
    device.endScene();
    const uint32_t got = pixelAt(device, 15, 15);
    // One step per channel is allowed, because results such as 64.25 may be rounded differently.
    EXPECT_LE(channelDiff(got, c.expected), 1) << std::hex << got;
  }
}

TEST(GlDevice, CullsTrianglesByTheirWindingOnScreen) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  // With y pointing down: A turns clockwise on screen, B counter-clockwise.
  const uint32_t white = 0xFFFFFFFFu;
  // Right angles at (10, 10) and (60, 10) with legs of 40 pixels; the gap between the triangles
  // lets one pixel stand for each.
  const SpriteVertex v[6] = {{10, 10, 0, white, 0, 0}, {50, 10, 0, white, 0, 0}, {10, 50, 0, white, 0, 0},
                             {60, 10, 0, white, 0, 0}, {60, 50, 0, white, 0, 0}, {100, 10, 0, white, 0, 0}};
  struct Case {
    const char* name;
    uint32_t cull;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  const Case cases[] = {
      {"CCW culls counter-clockwise", Cull::CCW, true, false},
      {"CW culls clockwise", Cull::CW, false, true},
      {"none culls nothing", Cull::None, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.setRenderState(RenderState::CullMode, c.cull);
    ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    device.beginScene();
    setGeometry(device, v, sizeof v, sizeof(SpriteVertex), 0x142);
    // The count is in triangles: two of them use the six vertices in order, without an index
    // buffer.
    ASSERT_EQ(device.drawPrimitive(0, 2), Result::Ok);
    device.endScene();
    // (20, 20) lies inside the first triangle and (70, 20) inside the second, both clear of the
    // edges. GL's window y points up, which reverses the winding, so mapping the cull modes by
    // name alone would swap these results.
    EXPECT_EQ(pixelAt(device, 20, 20) == 0xFFFFFFu, c.clockwiseDrawn);
    EXPECT_EQ(pixelAt(device, 70, 20) == 0xFFFFFFu, c.counterClockwiseDrawn);
  }
}

TEST(GlDevice, AddressingModesApplyToTheTextureAtDrawTime) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  // Each texel carries its number in red alone, so the red byte of a pixel tells which texel was
  // sampled.
  const std::vector<uint32_t> texels = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u};
  const std::shared_ptr<Texture> texture = makeTexture(device, 4, 1, texels);
  device.setTexture(0, texture);
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t expected[8];   // red of pixels 0..7 of a quad 8 wide with u 0..2
  };
  const Case cases[] = {
      {"wrap", TextureAddress::Wrap, {0x10, 0x20, 0x30, 0x40, 0x10, 0x20, 0x30, 0x40}},
      {"mirror", TextureAddress::Mirror, {0x10, 0x20, 0x30, 0x40, 0x40, 0x30, 0x20, 0x10}},
      {"clamp", TextureAddress::Clamp, {0x10, 0x20, 0x30, 0x40, 0x40, 0x40, 0x40, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The texture was set once, before the loop. The address mode belongs to the stage in Direct3D
    // but to the texture object in GL, so the device must carry a change over to a texture already
    // in place.
    device.setTextureStageState(0, TextureStageState::AddressU, c.address);
    ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    device.beginScene();
    // Eight pixels cover u from 0 to 2, one texel each. Pixel 4 samples u = 1.125: wrap makes it
    // 0.125 and gives texel 0, mirror makes it 0.875 and gives texel 3, clamp stays on texel 3.
    drawQuad(device, 9.5f, 9.5f, 17.5f, 10.5f, 0xFFFFFFFFu, 0, 0, 2, 1);
    device.endScene();
    std::vector<uint8_t> bitmap;
    ASSERT_EQ(device.readBack(10, 10, 8, 1, bitmap), Result::Ok);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(rgbAt(bitmap, 8, 1, x, 0) >> 16, c.expected[x]) << "pixel " << x;
  }
}

TEST(GlDevice, UnlockingATextureUploadsItsNewPixels) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  const std::shared_ptr<Texture> texture = makeTexture(device, 2, 2, std::vector<uint32_t>(4, 0xFF112233u));
  device.setTexture(0, texture);
  device.beginScene();
  drawQuad(device, 9.5f, 9.5f, 11.5f, 11.5f, 0xFFFFFFFFu);
  device.endScene();
  // Drawing once first makes sure that the old pixels have been in use before the texture changes.
  EXPECT_EQ(pixelAt(device, 10, 10), 0x112233u);

  LockedRect rect;
  ASSERT_EQ(texture->lock(rect), Result::Ok);
  // Changes the top left texel alone. The neighbour checked at the end must keep its old colour,
  // so the upload has to carry the untouched pixels too.
  static_cast<uint32_t*>(rect.bits)[0] = 0xFFAABBCCu;
  ASSERT_EQ(texture->unlock(), Result::Ok);
  // A read-only lock uploads nothing, and must not undo the change either.
  ASSERT_EQ(texture->lock(rect, LockReadOnly), Result::Ok);
  ASSERT_EQ(texture->unlock(), Result::Ok);
  device.beginScene();
  // The texture is not set again: unlocking by itself must make the new pixels reach the next
  // draw.
  drawQuad(device, 9.5f, 9.5f, 11.5f, 11.5f, 0xFFFFFFFFu);
  device.endScene();
  EXPECT_EQ(pixelAt(device, 10, 10), 0xAABBCCu);
  EXPECT_EQ(pixelAt(device, 11, 10), 0x112233u);
}

// One vertex of FVF 0x12: position and normal.
struct NormalVertex {
  // 24 bytes with the normal at 12, the layout of format 0x12.
  float x, y, z;
  float nx, ny, nz;
};

TEST(GlDevice, LightsAMeshTriangleAsDirect3DWould) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  std::vector<std::string> logged;
  // The sink holds a reference to logged, so the vector must live until the last line is logged.
  device.setLogSink([&logged](const std::string& line) { logged.push_back(line); });
  device.setRenderState(RenderState::AlphaBlendEnable, 0);
  device.setRenderState(RenderState::AlphaTestEnable, 0);
  device.setRenderState(RenderState::Lighting, 1);
  device.setRenderState(RenderState::Ambient, 0xFF202020u);
  // The format used for drawing is a state of the device, apart from the one given to the vertex
  // buffer, so a change of vertex type needs this call as well as setGeometry().
  ASSERT_EQ(device.setFvf(0x12), Result::Ok);

  // Facing the viewer (-z in Direct3D's left-handed space).
  const NormalVertex tri[3] = {{20, 20, 0, 0, 0, -1}, {80, 20, 0, 0, 0, -1}, {20, 80, 0, 0, 0, -1}};
  setGeometry(device, tri, sizeof tri, sizeof(NormalVertex), 0x12);
  Material m;
  m.diffuse = ColorValue{1.0f, 0.5f, 0.25f, 1.0f};
  m.ambient = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  m.specular = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  m.power = 1.0f;
  device.setMaterial(m);
  Light sun;
  sun.type = LightType::Directional;
  sun.diffuse = ColorValue{1, 1, 1, 1};
  sun.specular = ColorValue{1, 1, 1, 1};
  sun.direction = Vector3{0, 0, 1};   // into the screen, straight onto the triangle
  device.setLight(0, sun);

  // Clears and draws again on every call, so each result shows just the states set so far. (30,
  // 30) lies inside the triangle, whose legs run 60 pixels from (20, 20).
  auto draw = [&device]() {
    EXPECT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    device.beginScene();
    EXPECT_EQ(device.drawPrimitive(0, 1), Result::Ok);
    device.endScene();
    return pixelAt(device, 30, 30);
  };
  // Ambient only: 0x20 of each channel.
  EXPECT_LE(channelDiff(draw(), 0x202020u), 2);
  // Diffuse (N.L = 1) plus ambient; no specular while SpecularEnable is off.
  device.lightEnable(0, true);
  const uint32_t lit = draw();
  // Red is 255 + 32 and stops at 0xFF, green 127.5 + 32 is about 0xA0, blue 63.75 + 32 about 0x60.
  // The tolerance takes up rounding in the lighting sums.
  EXPECT_LE(channelDiff(lit, 0xFFA060u), 3) << std::hex << lit;
  device.setRenderState(RenderState::SpecularEnable, 1);
  const uint32_t shiny = draw();
  // Red is already at its limit, so the check looks at blue, which has room above 0x60.
  EXPECT_GT(shiny & 0xFF, lit & 0xFF) << std::hex << shiny;   // specular light adds to blue
  device.setRenderState(RenderState::SpecularEnable, 0);
  // The same colour to the bit: switching the specular term off must leave no trace of it.
  EXPECT_EQ(draw(), lit);

  // Lights beyond OpenGL's eight are named, once, and change nothing.
  Light dim = sun;
  // Black lights add nothing, so the picture stays the same whether or not the device draws them.
  dim.diffuse = ColorValue{0, 0, 0, 0};
  dim.specular = ColorValue{0, 0, 0, 0};
  // With light 0 this makes ten enabled lights, numbered 0 to 9, so 8 and 9 are the two beyond the
  // limit.
  for (uint32_t i = 1; i <= 9; ++i) {
    device.setLight(i, dim);
    device.lightEnable(i, true);
  }
  EXPECT_EQ(draw(), lit);
  // A second draw with the same lights; the log below must still hold one line for each light and
  // not one for each draw.
  EXPECT_EQ(draw(), lit);
  const std::vector<std::string> expected = {"Light 8 is not drawn: OpenGL lights at most 8 at once",
                                             "Light 9 is not drawn: OpenGL lights at most 8 at once"};
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

// One vertex of the skinned mesh format (FVF 0x111c).
struct SkinVertex {
  // 48 bytes as in format 0x111c: weights at 12, the four bone numbers at 24, normal at 28,
  // texture coordinates at 40. The bone numbers are single bytes, so they reach 255 at most.
  float x, y, z;
  float w0, w1, w2;
  uint8_t bones[4];
  float nx, ny, nz;
  float u, v;
};

TEST(GlDevice, BlendsSkinnedVerticesOnTheCpu) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  ASSERT_EQ(device.setFvf(0x111c), Result::Ok);
  // Both states are needed: VertexBlend makes the weights count, and IndexedVertexBlendEnable
  // makes the bone numbers in each vertex choose the matrices.
  device.setRenderState(RenderState::VertexBlend, VertexBlendMode::Weights3);
  device.setRenderState(RenderState::IndexedVertexBlendEnable, 1);
  // Every vertex fully on bone 2, which moves it 100 pixels right.
  SkinVertex tri[3] = {{20, 20, 0, 1, 0, 0, {2, 0, 0, 0}, 0, 0, -1, 0, 0},
                       {60, 20, 0, 1, 0, 0, {2, 0, 0, 0}, 0, 0, -1, 0, 0},
                       {20, 60, 0, 1, 0, 0, {2, 0, 0, 0}, 0, 0, -1, 0, 0}};
  setGeometry(device, tri, sizeof tri, sizeof(SkinVertex), 0x111c, {0, 1, 2});
  Matrix move = Matrix::identity();
  // Row 3 holds the translation because Direct3D multiplies row vectors.
  move.m[3][0] = 100;
  device.setTransform(worldMatrix(2), move);

  auto draw = [&device]() {
    EXPECT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    device.beginScene();
    EXPECT_EQ(device.drawIndexedPrimitive(0, 3, 0, 1), Result::Ok);
    device.endScene();
  };
  draw();
  // The corner at (20, 20) moves to (120, 20), so (130, 30) is covered and the old place at (30,
  // 30) stays black.
  EXPECT_EQ(pixelAt(device, 130, 30), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(device, 30, 30), 0u);
  // Bone 2 not among the matrices set up for this mesh: its weight is skipped
  // and the triangle collapses instead of borrowing a stale matrix.
  device.setBlendMatrixCount(2);
  draw();
  // A count of 2 leaves bones 0 and 1 valid. With bone 2 skipped the vertices have no weight left
  // and fall on one point, so neither place shows a pixel.
  EXPECT_EQ(pixelAt(device, 130, 30), 0u);
  EXPECT_EQ(pixelAt(device, 30, 30), 0u);
  // Blending off: the world matrix alone places it.
  device.setBlendMatrixCount(256);
  device.setRenderState(RenderState::VertexBlend, VertexBlendMode::Disable);
  // The same buffers are drawn again, now with weights and bone numbers ignored, so the triangle
  // appears at its stored position.
  draw();
  EXPECT_EQ(pixelAt(device, 30, 30), 0xFFFFFFu);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

TEST(GlDevice, LightsScaledMeshesWithNormalsOfUnitLength) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  device.setRenderState(RenderState::AlphaBlendEnable, 0);
  device.setRenderState(RenderState::AlphaTestEnable, 0);
  device.setRenderState(RenderState::Lighting, 1);
  // Without ambient light the expected colour is the diffuse term alone: 255, 127.5 and 63.75, or
  // 0xFF8040.
  device.setRenderState(RenderState::Ambient, 0xFF000000u);
  Material m;
  m.diffuse = ColorValue{1.0f, 0.5f, 0.25f, 1.0f};
  device.setMaterial(m);
  Light sun;
  sun.type = LightType::Directional;
  sun.diffuse = ColorValue{1, 1, 1, 1};
  sun.direction = Vector3{0, 0, 1};
  device.setLight(0, sun);
  device.lightEnable(0, true);

  // A triangle of unit legs facing the viewer, placed at (20, 20) by a matrix
  // that scales it by s: through the world matrix, or through a bone.
  struct Case {
    const char* name;
    float s;
    bool skinned;
  };
  // GL transforms normals by the inverse transpose, so a scale of 60 leaves them 1/60 long and
  // nearly black when lit, while 0.5 doubles them and overexposes the surface. Scales on both
  // sides of 1 show either error, and the skinned cases test the blending on the CPU separately.
  const Case cases[] = {{"unscaled", 1, false}, {"scaled up", 60, false}, {"scaled down", 0.5f, false},
                        {"skinned, scaled up", 60, true}, {"skinned, scaled down", 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Legs of 60 pixels whatever the scale.
    const float leg = 60.0f / c.s;
    Matrix place = Matrix::identity();
    // The scale is the same on all axes and the translation sits in its own row, so a point ends
    // at p * s + 20 and the offset is not scaled.
    place.m[0][0] = place.m[1][1] = place.m[2][2] = c.s;
    place.m[3][0] = place.m[3][1] = 20;
    if (c.skinned) {
      // Full weight on bone 0, so its matrix alone both scales and places the vertex, as the world
      // matrix does in the other branch.
      const SkinVertex tri[3] = {{0, 0, 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, -1, 0, 0},
                                 {leg, 0, 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, -1, 0, 0},
                                 {0, leg, 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, -1, 0, 0}};
      ASSERT_EQ(device.setFvf(0x111c), Result::Ok);
      setGeometry(device, tri, sizeof tri, sizeof(SkinVertex), 0x111c, {0, 1, 2});
      device.setRenderState(RenderState::VertexBlend, VertexBlendMode::Weights3);
      device.setRenderState(RenderState::IndexedVertexBlendEnable, 1);
      device.setTransform(worldMatrix(0), place);
    } else {
      const NormalVertex tri[3] = {{0, 0, 0, 0, 0, -1}, {leg, 0, 0, 0, 0, -1}, {0, leg, 0, 0, 0, -1}};
      ASSERT_EQ(device.setFvf(0x12), Result::Ok);
      setGeometry(device, tri, sizeof tri, sizeof(NormalVertex), 0x12, {0, 1, 2});
      // Both branches set the two blend states, because device state carries over from case to
      // case and the result must not depend on their order.
      device.setRenderState(RenderState::VertexBlend, VertexBlendMode::Disable);
      device.setRenderState(RenderState::IndexedVertexBlendEnable, 0);
      device.setTransform(TransformState::World, place);
    }
    EXPECT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
    device.beginScene();
    EXPECT_EQ(device.drawIndexedPrimitive(0, 3, 0, 1), Result::Ok);
    device.endScene();
    // N.L = 1: the material's diffuse colour, neither dimmed nor burnt white.
    const uint32_t lit = pixelAt(device, 30, 30);
    EXPECT_LE(channelDiff(lit, 0xFF8040u), 3) << std::hex << lit;
  }
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

// c0..c3: the transposed view x projection, c4: a colour.
const char* const kShader =
    "vec4 vs_main(out vec4 color, out vec2 uv) {\n"
    "  vec4 p = vec4(a_pos, 1.0);\n"
    "  color = a_color * c[4];\n"
    "  uv = a_uv;\n"
    "  return vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));\n"
    "}\n";

TEST(GlDevice, VertexShadersDrawOnTheSamePixelGridAndRefusedOnesGetNoHandle) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  std::vector<std::string> logged;
  device.setLogSink([&logged](const std::string& line) { logged.push_back(line); });

  // Starts at a value other than 0, so the check below proves that a refused shader sets the
  // handle to 0 and does not merely leave it alone.
  uint32_t broken = 99;
  EXPECT_EQ(device.createVertexShader("vec4 vs_main(out vec4 color, out vec2 uv) { return nonsense; }", broken),
            Result::InvalidCall);
  EXPECT_EQ(broken, 0u);
  ASSERT_EQ(logged.size(), 1u);
  // rfind() with position 0 tests for a prefix; the compiler's own message behind it is left open.
  EXPECT_EQ(logged[0].rfind("Vertex shader refused: ", 0), 0u) << logged[0];

  uint32_t shader = 0;
  // If this shader is refused, its message is the second log line, after the one for the broken
  // shader.
  ASSERT_EQ(device.createVertexShader(kShader, shader), Result::Ok) << (logged.size() > 1 ? logged[1] : "");
  EXPECT_NE(shader, 0u);

  // The constants as the batch sets them: c0..c3 = transpose(view x projection).
  const Matrix vp = orthoOffCenterLH(0, 320, 240, 0, -8000, 8000);
  float constants[20];
  // Constant r receives column r of the matrix, so dot(p, c[r]) in the shader equals component r
  // of the row vector times the matrix.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) constants[r * 4 + k] = vp.m[k][r];
  const float half[4] = {1.0f, 0.5f, 1.0f, 1.0f};   // halves green
  // Float 16 is where c4 begins, after four constants of four floats.
  std::memcpy(constants + 16, half, sizeof half);
  // The count is in constants of four floats, so 5 covers all 20 values.
  ASSERT_EQ(device.setVertexShaderConstant(0, constants, 5), Result::Ok);
  ASSERT_EQ(device.setVertexShader(shader), Result::Ok);

  const uint32_t w = 5, h = 3;
  std::vector<uint32_t> texels = test::testPattern(w, h);
  for (uint32_t& t : texels) t = (t | 0xFF000000u) & 0xFFFF00FFu;   // green 0: halving it changes nothing
  device.setTexture(0, makeTexture(device, w, h, texels));
  ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
  device.beginScene();
  // The same placement as for a quad drawn without a shader. An exact match of the texels shows
  // that both paths use one pixel grid.
  drawQuad(device, 40 - 0.5f, 50 - 0.5f, 40 + w - 0.5f, 50 + h - 0.5f, 0xFFFFFFFFu);
  device.endScene();
  std::vector<uint8_t> bitmap;
  ASSERT_EQ(device.readBack(40, 50, int(w), int(h), bitmap), Result::Ok);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      EXPECT_EQ(rgbAt(bitmap, int(w), int(h), int(x), int(y)), texels[y * w + x] & 0xFFFFFFu) << x << "," << y;

  // The colour constant reaches the vertices: an untextured quad, green halved.
  device.setTexture(0, nullptr);
  device.beginScene();
  drawQuad(device, 100, 100, 110, 110, 0xFF40FF80u);
  device.endScene();
  EXPECT_LE(channelDiff(pixelAt(device, 105, 105), 0x408080u), 1);

  // The shader is still the current one when it is deleted; the device's states and GL must agree
  // afterwards as well.
  EXPECT_EQ(device.deleteVertexShader(shader), Result::Ok);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});
}

TEST(GlDevice, AppliedSnapshotPutsGlBackInStep) {
  QM_REQUIRE_DISPLAY();
  GlRig rig;
  ASSERT_EQ(rig.result, Result::Ok) << rig.window.errorText();
  GlDevice& device = rig.device;
  spriteStates(device, 320, 240);
  const std::shared_ptr<Texture> texture = makeTexture(device, 1, 1, {0xFF00FF00u});
  device.setTexture(0, texture);
  // Taken after the texture is set, so the snapshot has to hold the texture as well as the render
  // states and matrices.
  const DeviceState snapshot = device.captureState();

  // The changes touch each kind of state: render states, the texture and a matrix. Applying the
  // snapshot must bring all of them back in GL, not just in the device's own copy.
  device.setRenderState(RenderState::SrcBlend, Blend::One);
  device.setRenderState(RenderState::CullMode, Cull::CW);
  device.setRenderState(RenderState::ZEnable, ZBuffer::True);
  device.setTexture(0, nullptr);
  // With an identity projection, pixel coordinates such as 9.5 lie far outside the clip range of
  // -1 to 1, so the quad below would vanish if the old matrix did not return.
  device.setTransform(TransformState::Projection, Matrix::identity());
  ASSERT_EQ(device.applyState(snapshot), Result::Ok);
  EXPECT_EQ(device.shadowMismatches(), std::vector<std::string>{});

  ASSERT_EQ(device.clear(ClearTarget, 0xFF000000u, 0.0f, 0), Result::Ok);
  device.beginScene();
  // Covers pixels 10 to 12 in both directions; (11, 11) is the middle one, away from the edges.
  drawQuad(device, 9.5f, 9.5f, 12.5f, 12.5f, 0xFFFFFFFFu);
  device.endScene();
  EXPECT_EQ(pixelAt(device, 11, 11), 0x00FF00u);   // the texture and projection are back
}

} // namespace
