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
  enum class Operation { Create, Reset, Present };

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
  enum class Loss { None, Lost, NotReset };
  struct Fault {
    Result result = Result::Ok;
    int times = 0;
  };

  bool takeFault(Operation op, Result& result);
  void allocate(const PresentParams& params);
  void log(std::string line) { calls_.push_back(std::move(line)); }

  std::vector<std::string> calls_;
  Fault faults_[3];
  Loss loss_ = Loss::None;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::vector<uint32_t> color_;
  std::vector<float> depth_;
  std::vector<uint8_t> stencil_;
};

} // namespace gfx
} // namespace host
