// The windowless test device; see RecordingDevice.h for the log format.
#include "host/RecordingDevice.h"

#include <cstdio>   // snprintf

namespace host {
namespace gfx {
namespace {

const char* formatName(DepthFormat format) {
  return format == DepthFormat::D24S8 ? "D24S8" : "D15S1";
}

std::string describe(const char* op, const PresentParams& p) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %ux%u %s %s", op, p.backBufferWidth, p.backBufferHeight,
                p.windowed ? "windowed" : "fullscreen",
                p.autoDepthStencil ? formatName(p.depthFormat) : "nodepth");
  return line;
}

std::string withResult(std::string line, Result r) {
  if (r != Result::Ok) line += std::string(" -> ") + errorName(r);
  return line;
}

// Shortest text that reads back as the same float ("0", "0.5", "1").
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

} // namespace

RecordingDevice::RecordingDevice() { setDepthStencilBits({24, 8}); }

RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::loseDevice() { loss_ = Loss::Lost; }

void RecordingDevice::allowReset() {
  if (loss_ == Loss::Lost) loss_ = Loss::NotReset;
}

void RecordingDevice::failNext(Operation op, Result result, int times) {
  faults_[static_cast<int>(op)] = Fault{result, times};
}

bool RecordingDevice::takeFault(Operation op, Result& result) {
  Fault& f = faults_[static_cast<int>(op)];
  if (f.times <= 0) return false;
  --f.times;
  result = f.result;
  return true;
}

uint32_t RecordingDevice::pixel(int x, int y) const {
  if (x < 0 || y < 0 || uint32_t(x) >= width_ || uint32_t(y) >= height_) return 0;
  return color_[size_t(y) * width_ + uint32_t(x)];
}

void RecordingDevice::allocate(const PresentParams& p) {
  width_ = p.backBufferWidth;
  height_ = p.backBufferHeight;
  const size_t n = size_t(width_) * height_;
  // NOTE: a new back buffer has undefined contents in Direct3D; zero keeps
  // tests deterministic.
  color_.assign(n, 0);
  depth_.assign(p.autoDepthStencil ? n : 0, 0.0f);
  stencil_.assign(p.autoDepthStencil ? n : 0, 0);
}

Result RecordingDevice::doCreate(Window&, const PresentParams& params) {
  Result r = Result::Ok;
  if (takeFault(Operation::Create, r)) {
    log(withResult(describe("create", params), r));
    return r;
  }
  if (params.autoDepthStencil && !depthFormatFits(params.depthFormat, depthStencilBits())) {
    log(withResult(describe("create", params), Result::NotAvailable));
    return Result::Ok;   // the base class refuses the format and calls doRelease
  }
  log(describe("create", params));
  allocate(params);
  return Result::Ok;
}

void RecordingDevice::doRelease() {
  color_.clear();
  depth_.clear();
  stencil_.clear();
  width_ = height_ = 0;
}

Result RecordingDevice::doReset(const PresentParams& params) {
  Result r = Result::Ok;
  if (!takeFault(Operation::Reset, r) && loss_ == Loss::Lost) r = Result::DeviceLost;
  log(withResult(describe("reset", params), r));
  if (r != Result::Ok) return r;
  loss_ = Loss::None;
  allocate(params);
  return Result::Ok;
}

Result RecordingDevice::doPresent() {
  Result r = Result::Ok;
  if (!takeFault(Operation::Present, r) && loss_ != Loss::None) r = Result::DeviceLost;
  log(withResult("present", r));
  return r;
}

Result RecordingDevice::doTestCooperativeLevel() {
  Result r = Result::Ok;
  if (loss_ == Loss::Lost) r = Result::DeviceLost;
  if (loss_ == Loss::NotReset) r = Result::DeviceNotReset;
  log(std::string("testCooperativeLevel -> ") + errorName(r));
  return r;
}

void RecordingDevice::doApplyAll() {}

void RecordingDevice::doBeginScene() { log("beginScene"); }

void RecordingDevice::doEndScene() { log("endScene"); }

void RecordingDevice::doClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  char line[80];
  std::snprintf(line, sizeof line, "clear %X %08X %s %u", flags, argb, number(z).c_str(), stencil);
  log(line);
  // A lost device accepts calls and draws nothing, as Direct3D's does.
  if (loss_ != Loss::None) return;
  const Viewport& v = getViewport();
  const int stencilBits = depthStencilBits().stencil;
  const uint8_t s = uint8_t(stencil & ((1u << (stencilBits > 8 ? 8 : stencilBits)) - 1u));
  for (uint32_t y = v.y; y < v.y + v.height; ++y) {
    const size_t row = size_t(y) * width_;
    for (uint32_t x = v.x; x < v.x + v.width; ++x) {
      if (flags & ClearTarget) color_[row + x] = argb;
      if (flags & ClearZBuffer) depth_[row + x] = z;
      if (flags & ClearStencil) stencil_[row + x] = s;
    }
  }
}

void RecordingDevice::doSetViewport(const Viewport& v) {
  log("viewport " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.width) +
      " " + std::to_string(v.height) + " " + number(v.minZ) + " " + number(v.maxZ));
}

void RecordingDevice::doSetRenderState(RenderState state, uint32_t value) {
  log(std::string("renderState ") + renderStateName(state) + " " + std::to_string(value));
}

void RecordingDevice::doSetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
  log("stageState " + std::to_string(stage) + " " + textureStageStateName(state) + " " +
      std::to_string(value));
}

void RecordingDevice::doSetTransform(TransformState which, const Matrix&) {
  if (which == TransformState::View)
    log("transform View");
  else if (which == TransformState::Projection)
    log("transform Projection");
  else
    log("transform World " + std::to_string(static_cast<uint32_t>(which) - 256));
}

Result RecordingDevice::doReadBack(int x, int y, int w, int h, uint32_t rowBytes, uint8_t* out) {
  log("readBack " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
      std::to_string(h));
  for (int r = 0; r < h; ++r) {
    // Bottom-up: the first output row is the rectangle's lowest row.
    const uint32_t* src = &color_[size_t(y + h - 1 - r) * width_ + uint32_t(x)];
    uint8_t* dst = out + size_t(r) * rowBytes;
    for (int i = 0; i < w; ++i) {
      dst[3 * i + 0] = uint8_t(src[i]);          // blue
      dst[3 * i + 1] = uint8_t(src[i] >> 8);     // green
      dst[3 * i + 2] = uint8_t(src[i] >> 16);    // red
    }
  }
  return Result::Ok;
}

Result RecordingDevice::doReadDepthStencil(int x, int y, int w, int h, float* depth, uint8_t* stencil) {
  for (int r = 0; r < h; ++r) {
    const size_t src = size_t(y + r) * width_ + uint32_t(x);
    for (int i = 0; i < w; ++i) {
      depth[size_t(r) * w + i] = depth_[src + i];
      stencil[size_t(r) * w + i] = stencil_[src + i];
    }
  }
  return Result::Ok;
}

} // namespace gfx
} // namespace host
