#pragma once
// The graphics device without a window, for tests: it keeps the back buffer,
// depth and stencil as CPU copies (clears and read-back work on them), logs
// every state change and every call that does work as one line of text, and
// can be told to lose the device or to fail creation, reset or present.
//
// Log lines, in call order:
//   "create 800x600 windowed D24S8"      "reset 1280x1024 fullscreen D24S8"
//   "present" / "present -> D3DERR_DEVICELOST"
//   "testCooperativeLevel -> D3DERR_DEVICENOTRESET"
//   "clear 7 FF000000 0 0"  (flags, colour, depth, stencil)
//   "beginScene"  "endScene"  "viewport 0 0 800 600 0 1"
//   "renderState AlphaBlendEnable 1"  "stageState 0 MagFilter 2"
//   "transform Projection" / "transform View" / "transform World 3"
//   "readBack 0 0 800 600"
//   "createTexture 64x32 Managed -> texture 1" (or "-> D3DERR_OUTOFVIDEOMEMORY")
//   "createVertexBuffer 288 usage 208 fvf 142 Default -> vertexBuffer 2"
//   "createIndexBuffer 200 usage 8 Managed -> indexBuffer 3"  (usage and fvf in hex)
//   "setTexture 0 texture 1" / "setTexture 0 none"
//   "setStreamSource 0 vertexBuffer 2 24" / "setStreamSource 0 none 0"
//   "setIndices indexBuffer 3 0"   "setFvf 142"   "setVertexShader 1"
//   "createVertexShader -> 1" / "createVertexShader -> D3DERR_INVALIDCALL"
//   "deleteVertexShader 1"   "setVertexShaderConstant 0 4"
//   "setMaterial diffuse 1 1 1 1 ambient 1 1 1 1 specular 0 0 0 0 emissive 0 0 0 0 power 7"
//   "setLight 0 Directional diffuse 1 1 1 1 specular 0 0 0 0 ambient 0 0 0 0
//    position 0 0 0 direction 0 0 1 range 0 falloff 0 attenuation 0 0 0 theta 0 phi 0"
//   "lightEnable 0 1"   "blendMatrixCount 12"
//   "drawIndexedPrimitive 0 4 0 2 fvf 142 vertices 1A2B3C4D indices 5E6F7081 texture 1 92A3B4C5"
//   "drawPrimitive 0 4 shader 1 vertices 1A2B3C4D texture none"
// A draw names the vertex format (or shader) and FNV-1a hashes of the vertex
// bytes it reads, of its indices and of the stage-0 texture's pixels, so a test
// sees what was drawn as well as how. Vertex shaders are not compiled: a text
// that defines no vs_main is refused.
// Refused calls (wrong order, bad arguments) are not logged; state sets that
// change nothing are not logged either.

#include "host/GfxDevice.h"

#include <string>
#include <vector>

namespace host {
namespace gfx {

class RecordingDevice final : public Device {
public:
  // Calls that a test can make fail.
  enum class Operation {
    Create, Reset, Present, CreateTexture, CreateVertexBuffer, CreateIndexBuffer, CreateVertexShader
  };

  RecordingDevice();
  ~RecordingDevice() override;

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  // Loses the device: present() and testCooperativeLevel() answer DeviceLost,
  // and reset() fails with DeviceLost, until allowReset().
  void loseDevice();
  // The lost device may now be reset: testCooperativeLevel() answers
  // DeviceNotReset and the next reset() succeeds.
  void allowReset();
  bool isLost() const { return loss_ != Loss::None; }
  // The next `times` calls of op fail with result (before doing anything).
  void failNext(Operation op, Result result, int times = 1);
  // The depth and stencil bits the simulated hardware has (24/8 by default).
  void setHardwareDepthStencil(DepthStencilBits bits) { setDepthStencilBits(bits); }

  // The back buffer's pixel at (x, y), 0xAARRGGBB; 0 outside.
  uint32_t pixel(int x, int y) const;

  // A device that takes only textures whose sides are powers of two (older
  // hardware): others are refused with InvalidCall.
  void setPowerOfTwoOnly(bool on) { powerOfTwoOnly_ = on; }
  // The largest texture side (8192 by default).
  using Device::setMaxTextureSize;
  // The FNV-1a hash (32-bit) that draw lines show.
  static uint32_t hash(const void* data, size_t size);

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
  enum class Loss { None, Lost, NotReset };
  struct Fault {
    Result result = Result::Ok;
    int times = 0;
  };

  bool takeFault(Operation op, Result& result);
  void allocate(const PresentParams& params);
  void log(std::string line) { calls_.push_back(std::move(line)); }

  std::vector<std::string> calls_;
  Fault faults_[7];
  bool powerOfTwoOnly_ = false;
  Loss loss_ = Loss::None;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::vector<uint32_t> color_;
  std::vector<float> depth_;
  std::vector<uint8_t> stencil_;
};

} // namespace gfx
} // namespace host
