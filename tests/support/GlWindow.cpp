// The OpenGL test window and pixel helpers; see GlWindow.h.
#include "support/GlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace test {

using namespace host::gfx;

// Sets up and checks pixel tests: a projection and render states for 2D drawing, textures filled
// from colour arrays, and a window whose device is read back for comparison. GlWindow's
// constructor makes the window before the device, and its result must be Ok before anything is
// drawn or read. After drawing, readBack fills the shared pixels that at() looks into, while
// pixel() fetches a single pixel by itself.
Matrix orthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  Matrix m = Matrix::identity();
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = 1.0f / (zf - zn);
  // The offsets sit in the last row, for row vectors. With l=0 and r=800, x=0 lands on -1 and
  // x=800 on 1; with b=600 and t=0, y=0 lands on 1 and y=600 on -1, which makes y run down.
  m.m[3][0] = (l + r) / (l - r);
  m.m[3][1] = (t + b) / (b - t);
  m.m[3][2] = zn / (zn - zf);
  return m;
}

PresentParams presentParams(uint32_t w, uint32_t h, bool windowed) {
  PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  p.windowed = windowed;
  p.autoDepthStencil = true;
  p.depthFormat = DepthFormat::D24S8;
  return p;
}

void spriteStates(Device& d, uint32_t w, uint32_t h) {
  d.setRenderState(RenderState::AlphaBlendEnable, 1);
  d.setRenderState(RenderState::AlphaTestEnable, 1);
  d.setRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  d.setRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  d.setRenderState(RenderState::AlphaFunc, Cmp::Greater);
  d.setRenderState(RenderState::AlphaRef, 0);
  d.setRenderState(RenderState::Lighting, 0);
  d.setRenderState(RenderState::CullMode, Cull::None);
  d.setRenderState(RenderState::ZEnable, ZBuffer::False);
  d.setRenderState(RenderState::ZWriteEnable, 0);
  d.setTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
  d.setTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
  d.setTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Texture);
  d.setTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
  d.setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
  d.setTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Texture);
  d.setTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
  d.setTextureStageState(0, TextureStageState::AddressV, TextureAddress::Clamp);
  d.setTransform(TransformState::Projection, orthoOffCenterLH(0, float(w), float(h), 0, -8000, 8000));
  d.setFvf(0x142);
}

std::shared_ptr<Texture> makeTexture(Device& device, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
  std::shared_ptr<Texture> t;
  // The size is tested first, so a short array yields null before a texture is made; surplus
  // pixels are ignored.
  if (argb.size() < size_t(w) * h || device.createTexture(w, h, Pool::Managed, t) != Result::Ok) return nullptr;
  LockedRect rect;
  if (t->lock(rect, 0) != Result::Ok) return nullptr;
  // Copied row by row because the pitch of the locked memory may exceed w * 4 bytes.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, &argb[size_t(y) * w], size_t(w) * 4);
  return t->unlock() == Result::Ok ? t : nullptr;
}

uint32_t rgbAt(const std::vector<uint8_t>& bitmap, int w, int h, int x, int y) {
  // Rounds the row up to a multiple of 4: w=5 gives 15 bytes of colour and a stride of 16.
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  const size_t at = size_t(h - 1 - y) * stride + size_t(x) * 3;
  // The marker has a non-zero top byte, so it can't equal a real 0xRRGGBB. channelDiff drops that
  // byte, so test for the marker before comparing channels.
  if (x < 0 || y < 0 || x >= w || y >= h || at + 3 > bitmap.size()) return 0xDEADBEEFu;
  const uint8_t* p = &bitmap[at];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

int channelDiff(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

GlWindow::GlWindow(uint32_t w, uint32_t h, const wchar_t* title) : width(w), height(h) {
  // Leaving here keeps result at its initial InvalidCall, so checking result covers a missing
  // window too.
  if (!window.create(title, false)) return;
  window.setClientRect({0, 0, int(w), int(h)});
  window.pump();
  result = device.create(window, presentParams(w, h));
}

Result GlWindow::readBack() { return device.readBack(0, 0, int(width), int(height), pixels); }

uint32_t GlWindow::pixel(int x, int y) {
  // A buffer of its own keeps the last full read-back in pixels unchanged.
  std::vector<uint8_t> one;
  if (device.readBack(x, y, 1, 1, one) != Result::Ok) return 0xDEADBEEFu;
  return rgbAt(one, 1, 1, 0, 0);
}

} // namespace test
