#pragma once
// Pixel tests on OpenGL: a shown SDL window with a device made for a back buffer
// of its size (call QM_REQUIRE_DISPLAY() first), the engine's 2D sprite states
// on any device, Direct3D's orthographic projection, and reading pixels out of
// the device's bottom-up BGR read-back and comparing its colours.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/GfxDevice.h"
#include "host/GlDevice.h"
#include "host/SdlWindow.h"

namespace test {

// Direct3D's off-centre left-handed orthographic projection.
host::gfx::Matrix orthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);

// Present parameters for a w x h back buffer with a 24-bit depth and 8-bit
// stencil buffer.
host::gfx::PresentParams presentParams(uint32_t w, uint32_t h, bool windowed = true);

// The sprite states of the graphics object's set-up: alpha blending and an
// alpha test that drops clear texels, diffuse x texture, clamped addressing, no
// lighting, culling or depth, the sprite vertex format and an orthographic
// projection over a w x h back buffer with y down.
void spriteStates(host::gfx::Device& device, uint32_t w, uint32_t h);

// A managed texture of w x h made from 0xAARRGGBB pixels, top row first; null
// when the device refuses it.
std::shared_ptr<host::gfx::Texture> makeTexture(host::gfx::Device& device, uint32_t w, uint32_t h,
                                                const std::vector<uint32_t>& argb);

// Pixel (x, y), y down, as 0xRRGGBB, of a read-back of a w x h rectangle (rows
// bottom-up, BGR, each row padded to four bytes).
uint32_t rgbAt(const std::vector<uint8_t>& bitmap, int w, int h, int x, int y);

// Largest difference of the red, green and blue channels of two colours
// (0xRRGGBB; a top byte is ignored).
int channelDiff(uint32_t a, uint32_t b);

struct GlWindow {
  // result says whether the device was made; on failure window.errorText() may
  // tell why.
  GlWindow(uint32_t w, uint32_t h, const wchar_t* title);
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The whole back buffer into pixels.
  host::gfx::Result readBack();
  // 0xRRGGBB at (x, y) of the last readBack.
  uint32_t at(int x, int y) const { return rgbAt(pixels, int(width), int(height), x, y); }
  // One pixel read back on its own, as 0xRRGGBB; 0xDEADBEEF when the read fails.
  uint32_t pixel(int x, int y);

  const uint32_t width;
  const uint32_t height;
  host::SdlWindow window;
  host::gfx::GlDevice device;
  host::gfx::Result result = host::gfx::Result::InvalidCall;
  std::vector<uint8_t> pixels;
};

} // namespace test
