#pragma once
// The graphics device on OpenGL 2.1 (compatibility profile, fixed function) in
// an SdlWindow. What differs from Direct3D 8 is bridged here:
// - pixel centres and clip depth: the projection is loaded as P x Zfix x
//   HalfPixel (see adjustProjection), so D3D's matrices and pixel grid hold;
// - y points down in the device's coordinates and up in GL's window: viewport,
//   clear rectangle and read-back flip y over the window's drawable height;
// - a GL clear obeys the write masks and a D3D clear does not: clear() turns
//   the masks on for the clear and puts the shadow's values back afterwards;
// - there is no device loss: present() and testCooperativeLevel() are always Ok.
// Presentation is immediate (swap interval 0); the frame timer paces frames.
// The depth and stencil bits come from the window's visual (24/8 or 16/1, see
// SdlWindow) and are read back from the context.

#include "host/GfxDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace gfx {

class GlDevice final : public Device {
public:
  GlDevice();
  ~GlDevice() override;

  // Direct3D's projection p made ready for GL on a viewport of the given size:
  // p x Zfix x HalfPixel. Zfix maps clip z from [0, w] to [-w, w]; HalfPixel
  // moves everything by half a pixel right and down, onto GL's pixel centres.
  static Matrix adjustProjection(const Matrix& p, uint32_t viewportWidth, uint32_t viewportHeight);

  // "GL_VENDOR / GL_RENDERER / GL_VERSION" of the context (empty before create).
  std::string description() const;
  // For tests: the names of the states whose GL value disagrees with the
  // shadow (empty when GL and the shadow agree).
  std::vector<std::string> shadowMismatches() const;

protected:
  Result doCreate(Window& window, const PresentParams& params) override;
  void doRelease() override;
  Result doReset(const PresentParams& params) override;
  Result doPresent() override;
  Result doTestCooperativeLevel() override;
  void doApplyAll() override;
  void doBeginScene() override;
  void doEndScene() override;
  void doClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
  void doSetViewport(const Viewport& viewport) override;
  void doSetRenderState(RenderState state, uint32_t value) override;
  void doSetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
  void doSetTransform(TransformState which, const Matrix& matrix) override;
  Result doReadBack(int x, int y, int w, int h, uint32_t rowBytes, uint8_t* out) override;
  Result doReadDepthStencil(int x, int y, int w, int h, float* depth, uint8_t* stencil) override;

private:
  struct State;
  std::unique_ptr<State> s_;
};

} // namespace gfx
} // namespace host
