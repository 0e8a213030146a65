#pragma once
// The graphics device the engine draws through: the subset of a Direct3D 8
// device that the engine uses, over one of two backends: host/GlDevice.h
// (OpenGL 2.1 compatibility profile in the SDL window) and host/RecordingDevice.h
// (no window: CPU copies and a log of every change, with simulated failures).
//
// Contract shared by both backends, kept here in the base class:
// - Render and texture-stage states live in a shadow table that starts at
//   Direct3D 8's defaults; a set that does not change the shadow value never
//   reaches the backend, and create() and reset() return the table to the
//   defaults (as a D3D reset does), together with an identity view, projection
//   and world matrices and a viewport over the whole back buffer.
// - Every call but create() on a device that is not created answers InvalidCall;
//   so do calls out of order (nested beginScene, present inside a scene).
// - The device does not own the window; the window must outlive it.

#include "host/GfxTypes.h"

#include <array>
#include <cstddef>   // size_t
#include <cstdint>
#include <vector>

namespace host {

class Window;

namespace gfx {

class Device {
public:
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Makes the device for the window. NotAvailable when params.autoDepthStencil
  // asks for a depth format the device cannot give (see depthStencilBits); the
  // caller may try again with another format. A device created once stays
  // created; a second create answers InvalidCall.
  Result create(Window& window, const PresentParams& params);
  bool isCreated() const { return created_; }
  // New presentation parameters (a mode change, or recovery from loss). On
  // failure the device stays unusable until a later reset succeeds.
  Result reset(const PresentParams& params);
  // Shows the back buffer. DeviceLost when the device was lost; other failures
  // are reported but change nothing.
  Result present();
  // Ok, DeviceLost (still lost) or DeviceNotReset (reset() can now succeed).
  Result testCooperativeLevel();

  const PresentParams& presentParams() const { return params_; }
  // Depth and stencil bits the device really has (after create).
  DepthStencilBits depthStencilBits() const { return bits_; }
  bool supportsDepthFormat(DepthFormat format) const { return depthFormatFits(format, bits_); }

  Result beginScene();
  Result endScene();
  bool inScene() const { return inScene_; }

  // Clears the viewport's rectangle of the buffers named by flags (ClearFlag
  // bits): colour to argb (0xAARRGGBB), depth to z (0..1), stencil to stencil.
  // Write masks and the depth/stencil write states do not limit a clear.
  Result clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);

  // The rectangle must lie inside the back buffer, with minZ <= maxZ in 0..1.
  Result setViewport(const Viewport& viewport);
  const Viewport& getViewport() const { return viewport_; }

  Result setRenderState(RenderState state, uint32_t value);
  uint32_t getRenderState(RenderState state) const;
  Result setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
  uint32_t getTextureStageState(uint32_t stage, TextureStageState state) const;

  // Sets view, projection or a world matrix (D3D layout, see Matrix).
  Result setTransform(TransformState which, const Matrix& matrix);
  // The identity for a state that is not a transform.
  const Matrix& getTransform(TransformState which) const;

  // Copies the back buffer's rectangle (x, y = top-left, y down) into out as a
  // 24-bit bottom-up bitmap: h rows of w blue-green-red pixels, each row padded
  // to a multiple of 4 bytes, the lowest row of the rectangle first. The
  // rectangle must lie inside the back buffer.
  Result readBack(int x, int y, int w, int h, std::vector<uint8_t>& out);
  // For tests and diagnostics: the depth (0..1) and stencil values of the
  // rectangle, w x h each, top row first, no padding.
  Result readDepthStencil(int x, int y, int w, int h, std::vector<float>& depth,
                          std::vector<uint8_t>& stencil);

  // Direct3D 8's default of a state; ZEnable depends on autoDepthStencil.
  static uint32_t defaultRenderState(RenderState state, bool autoDepthStencil);
  static uint32_t defaultTextureStageState(uint32_t stage, TextureStageState state);

protected:
  Device();

  // Backend hooks. The base class has checked the arguments and the order of
  // calls, and has already updated its shadow when a hook runs.
  virtual Result doCreate(Window& window, const PresentParams& params) = 0;
  // Undoes doCreate after a refused depth format.
  virtual void doRelease() = 0;
  virtual Result doReset(const PresentParams& params) = 0;
  virtual Result doPresent() = 0;
  virtual Result doTestCooperativeLevel() = 0;
  // After create and every successful reset: the shadow holds the defaults, the
  // viewport covers the back buffer and the transforms are the identity; the
  // backend brings its own state in line with all of it.
  virtual void doApplyAll() = 0;
  virtual void doBeginScene() = 0;
  virtual void doEndScene() = 0;
  virtual void doClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual void doSetViewport(const Viewport& viewport) = 0;
  // Called only when value differs from the shadow's previous value.
  virtual void doSetRenderState(RenderState state, uint32_t value) = 0;
  virtual void doSetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
  virtual void doSetTransform(TransformState which, const Matrix& matrix) = 0;
  // out is sized already (bottom-up rows, see readBack).
  virtual Result doReadBack(int x, int y, int w, int h, uint32_t rowBytes, uint8_t* out) = 0;
  virtual Result doReadDepthStencil(int x, int y, int w, int h, float* depth, uint8_t* stencil) = 0;

  // For backends: what the device really has.
  void setDepthStencilBits(DepthStencilBits bits) { bits_ = bits; }
  const Matrix& viewMatrix() const { return view_; }
  const Matrix& projectionMatrix() const { return projection_; }
  const Matrix& worldMatrixAt(uint32_t index) const { return world_[index]; }

private:
  void restoreDefaults();
  bool rectInside(int x, int y, int w, int h) const;

  PresentParams params_;
  DepthStencilBits bits_;
  bool created_ = false;
  bool inScene_ = false;
  Viewport viewport_;
  std::array<uint32_t, kRenderStateCount> renderStates_{};
  std::array<std::array<uint32_t, kTextureStageStateCount>, kTextureStageCount> stageStates_{};
  Matrix view_;
  Matrix projection_;
  std::vector<Matrix> world_;
};

} // namespace gfx
} // namespace host
