#pragma once
// The graphics device on OpenGL 2.1 (compatibility profile, fixed function) in
// an SdlWindow. What differs from Direct3D 8 is bridged here:
// - pixel centres and clip depth: the projection is loaded as P x Zfix x
//   HalfPixel (see adjustProjection), so D3D's matrices and pixel grid hold;
// - y points down in the device's coordinates and up in GL's window: viewport,
//   clear rectangle and read-back flip y over the window's drawable height;
// - a GL clear obeys the write masks and a D3D clear does not: clear() turns
//   the masks on for the clear and puts the shadow's values back afterwards;
// - there is no device loss: present() and testCooperativeLevel() are always Ok;
// - Direct3D keeps sampler state per stage and GL per texture object: the
//   stage-0 filters and addressing are put on the bound texture at draw time,
//   and remembered per texture so unchanged values cost nothing;
// - textures are GL_RGBA8 objects at the image's own size, uploaded from the
//   CPU copy as BGRA words (the A8R8G8B8 layout) when a writable lock ends;
//   SystemMem textures have no GL object;
// - buffers are client-side arrays; vertex colours go to GL as BGRA where the
//   driver has GL_ARB/EXT_vertex_array_bgra, otherwise swizzled on the CPU;
// - lights: the first 8 switched on (by index) become GL_LIGHT0..7, placed in
//   world space through the view matrix; any further one is named on the log
//   sink. Range and the inner cone (Theta) have no GL equivalent and are not
//   applied; Falloff becomes the spot exponent and Phi / 2 the cut-off. The
//   material's specular colour reaches GL only while SpecularEnable is on;
// - indexed vertex blending is done on the CPU (host/VertexBlend.h) and the
//   blended vertices are drawn with the view matrix alone;
// - vertex shaders are GLSL 1.20 programs around the caller's vs_main; the
//   fragment stage stays fixed-function.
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
  // For tests: true makes vertex colours take the CPU swizzle path even where
  // the driver could read BGRA arrays itself.
  void forceColourSwizzle(bool on);
  // Whether vertex colours go to GL as BGRA arrays (after create).
  bool bgraVertexArrays() const;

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
  Result doCreateTexture(uint64_t id, uint32_t width, uint32_t height, Pool pool,
                         std::shared_ptr<Texture>& out) override;
  Result doCreateBuffer(bool vertex, uint64_t id, uint32_t bytes, uint32_t usage, uint32_t fvf,
                        Pool pool) override;
  void doSetTexture(uint32_t stage, Texture* texture) override;
  void doSetStreamSource(VertexBuffer* buffer, uint32_t stride) override;
  void doSetIndices(IndexBuffer* buffer, uint32_t baseVertex) override;
  void doSetVertexProcessing(uint32_t fvf, uint32_t shader) override;
  bool doCreateVertexShader(uint32_t handle, const std::string& source, std::string& log) override;
  void doDeleteVertexShader(uint32_t handle) override;
  void doSetVertexShaderConstant(uint32_t reg, uint32_t count) override;
  void doSetMaterial(const Material& material) override;
  void doSetLight(uint32_t index, const Light& light) override;
  void doLightEnable(uint32_t index, bool enable) override;
  void doSetBlendMatrixCount(uint32_t count) override;
  Result doDraw(const DrawCall& call) override;

private:
  struct State;
  std::unique_ptr<State> s_;
};

} // namespace gfx
} // namespace host
