// The graphics object: construction, presentation set-up, the frame protocol,
// device loss and mode changes, the particle library, and the graphics settings.
#include "engine/platform/D3DGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>

#include "engine/core/Color.h"
#include "engine/core/Constants.h"
#include "engine/core/LogManager.h"
#include "engine/core/Settings.h"
#include "engine/platform/Direct3DError.h"
#include "engine/platform/HostDeviceBuffer.h"
#include "engine/platform/LastError.h"
#include "engine/platform/Logic.h"
#include "engine/platform/OverlayFont.h"
#include "engine/platform/ParticleDevice.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/TextureLoader.h"
#include "engine/platform/Timer.h"
#include "host/DisplayLoss.h"
#include "host/FxLibrary.h"
#include "host/GlDevice.h"

namespace Engine {
namespace {

using host::gfx::DepthFormat;
using host::gfx::Result;

const std::wstring kGraphics = L"graphics";

// The particle kit's interface version the engine is written against.
constexpr uint32_t kParticleLibraryVersion = 0x1010C;

// Frames skipped while the device is lost sleep this long (ms); attempts to
// reset it are this far apart (ms).
constexpr uint32_t kLostFrameSleepMs = 10;
constexpr uint32_t kResetRetrySleepMs = 100;

cColor unpackColor(uint32_t argb) {
  return cColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
}

// The pixels [first, last) that a triangle edge pair at from and to covers:
// pixel centres lie on whole numbers, an edge covers the centres before it.
void pixelSpan(float from, float to, int limit, int& first, int& count) {
  first = std::clamp(static_cast<int>(std::ceil(from)), 0, limit);
  const int last = std::clamp(static_cast<int>(std::ceil(to)), 0, limit);
  count = std::max(0, last - first);
}

// Writes text to the "error" log; a log that cannot be opened is passed over.
void logError(const std::string& text) noexcept {
  try {
    if (cLog* log = cLogManager::getInstance()->getLog(L"error", false)) log->printf("%s", text.c_str());
  } catch (...) {
  }
}

} // namespace

cD3DGraphics::cD3DGraphics(const cApplicationParams& params)
    : cD3DGraphics(params, std::make_unique<host::gfx::GlDevice>(), host::systemClock()) {}

cD3DGraphics::cD3DGraphics(const cApplicationParams& params, std::unique_ptr<host::gfx::Device> device,
                           host::Clock& clock)
    : device_(std::move(device)), clock_(clock) {
  if (!device_) throw std::string("cD3DGraphics::cD3DGraphics(): no graphics device");
  construct(params);
}

void cD3DGraphics::construct(const cApplicationParams& params) {
  window_ = static_cast<host::Window*>(params.window);
  if (window_ == nullptr || !window_->exists())
    throw std::string("cD3DGraphics::cD3DGraphics(): there is no window to draw in");
  // NOTE: the frame is taken while the window is still a window; full screen has none.
  windowBorders_ = window_->borders();
  const host::Rect workArea = window_->workArea();
  workAreaWidth_ = workArea.width;
  workAreaHeight_ = workArea.height;
  desktopMode_ = window_->desktopMode();
  computeFit();

  setupPresentation();
  window_->show();
  window_->raise();
  createDevice();
  try {
    createSpriteBuffers(reserveSpriteCount_);
    initDeviceStates();
    createSystemFont();
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    destroyParticleLibrary();
    releaseDeviceObjects();
    throw;
  }
}

cD3DGraphics::~cD3DGraphics() {
  destroyParticleLibrary();
  try {
    saveSettings();
  } catch (const std::exception& e) {
    lastErrorMessage() = std::string("cD3DGraphics: the graphics settings were not stored: ") + e.what();
    logError(lastErrorMessage());
  } catch (...) {
    lastErrorMessage() = "cD3DGraphics: the graphics settings were not stored";
    logError(lastErrorMessage());
  }
  releaseDeviceObjects();
  device_.reset();
}

// The largest 4:3 area of the desktop, centred, and the scale from the drawing
// space onto it. The offsets stay as computed here; the scales follow the
// drawing space's size at every presentation set-up.
void cD3DGraphics::computeFit() {
  const int w = desktopMode_.width;
  const int h = desktopMode_.height;
  fitWidth_ = std::min(w, h * 4 / 3);
  fitHeight_ = std::min(h, static_cast<int>(w * 0.75));
  scaleX_ = static_cast<float>(fitWidth_) / static_cast<float>(width_);
  scaleY_ = static_cast<float>(fitHeight_) / static_cast<float>(height_);
  offsetX_ = static_cast<float>(w - fitWidth_) * 0.5f;
  offsetY_ = static_cast<float>(h - fitHeight_) * 0.5f;
}

// NOTE: the device's depth and stencil are known only once it exists (OpenGL
// fixes them with the window's visual), so the depth format is chosen by trying
// 24/8 and then 16/1 at creation, not by asking beforehand.
void cD3DGraphics::createDevice() {
  Result r = device_->create(*window_, presentParams_);
  if (r == Result::NotAvailable && presentParams_.depthFormat == DepthFormat::D24S8) {
    fullscreenDepthFormat_ = depthFormat_ = presentParams_.depthFormat = DepthFormat::D15S1;
    r = device_->create(*window_, presentParams_);
  }
  if (r == Result::NotAvailable) throw std::string(kNoStencilText);
  if (r != Result::Ok) reportDirect3DError(r, "CreateDevice(...)");
}

void cD3DGraphics::readSettings() {
  if (cSettings* settings = cSettings::getInstance()) {
    int width = width_;
    int height = height_;
    settings->getInt(kGraphics, L"width", width);
    settings->getInt(kGraphics, L"height", height);
    // A size of 0 or less cannot be drawn in; the size in force stays.
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
    settings->getBool(kGraphics, L"fullscreen", fullscreen_);
    unsigned int reserve = reserveSpriteCount_;
    settings->getUInt(kGraphics, L"reserve_sprite_count", reserve);
    reserveSpriteCount_ = reserve;
  }
  if (cConstants* constants = cConstants::getInstance()) {
    constants->getBool(kGraphics, L"show_triangles", showTriangles_);
    constants->getBool(kGraphics, L"show_fps", showFps_);
    constants->getBool(kGraphics, L"show_cursor_pos", showCursorPos_);
    cColor back = unpackColor(backColor_);
    constants->getColor(kGraphics, L"back_color", back);
    backColor_ = packColor(back);
    readLightConfigs();
  }
}

void cD3DGraphics::readLightConfigs() {
  cConstants* constants = cConstants::getInstance();
  int count = 0;
  constants->getInt(L"lightConfig", L"count", count);
  lightConfigs_.resize(static_cast<size_t>(std::max(count, 0)));
  for (size_t n = 0; n < lightConfigs_.size(); ++n) {
    LightConfig& config = lightConfigs_[n];
    const std::wstring group = L"lights" + std::to_wstring(n);
    unsigned int lights = 0;
    constants->getUInt(group, L"count", lights);
    constants->getColor(group, L"ambient", config.ambient);
    config.lights.resize(lights);
    for (size_t m = 0; m < config.lights.size(); ++m) {
      Light& light = config.lights[m];
      const std::wstring prefix = L"light_" + std::to_wstring(m) + L"_";
      unsigned int type = 0;   // not the current value: a missing type is 0
      constants->getUInt(group, prefix + L"type", type);
      light.type = type;
      constants->getColor(group, prefix + L"diffuse", light.diffuse);
      constants->getColor(group, prefix + L"specular", light.specular);
      constants->getColor(group, prefix + L"ambient", light.ambient);
      constants->getVector3(group, prefix + L"position", light.position);
      constants->getVector3(group, prefix + L"direction", light.direction);
      constants->getFloat(group, prefix + L"range", light.range);
      constants->getFloat(group, prefix + L"falloff", light.falloff);
      constants->getFloat(group, prefix + L"attenuation0", light.attenuation0);
      constants->getFloat(group, prefix + L"attenuation1", light.attenuation1);
      constants->getFloat(group, prefix + L"attenuation2", light.attenuation2);
      constants->getFloat(group, prefix + L"theta", light.theta);
      constants->getFloat(group, prefix + L"phi", light.phi);
      // Into the engine's frame, whose y points down: (x, y, z) -> (x, -y, z).
      light.direction[1] = -light.direction[1];
      fastNormalize(light.direction);
    }
  }
}

void cD3DGraphics::fastNormalize(float v[3]) {
  const float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  uint32_t bits = 0;
  std::memcpy(&bits, &s, sizeof bits);
  bits = (0xBE800000u - bits) >> 1;
  float r0 = 0.0f;
  std::memcpy(&r0, &bits, sizeof r0);
  const float r = r0 * (1.47f - 0.47f * s * r0 * r0);
  v[0] *= r;
  v[1] *= r;
  v[2] *= r;
}

void cD3DGraphics::setupPresentation() {
  readSettings();
  if (!fullscreen_ && !windowFitsDesktop()) {
    fullscreen_ = true;
    if (cSettings* settings = cSettings::getInstance()) settings->setBool(kGraphics, L"fullscreen", true);
  }
  applyPresentation();
}

void cD3DGraphics::applyPresentation() {
  overlayRect_ = host::Rect{0, 0, width_, height_};
  scaleX_ = static_cast<float>(fitWidth_) / static_cast<float>(width_);
  scaleY_ = static_cast<float>(fitHeight_) / static_cast<float>(height_);

  if (fullscreen_ && !window_->setFullscreenDesktop(true)) fallBackToWindow();
  if (fullscreen_) {
    // The window covers the desktop; the back buffer is the desktop's size.
    depthFormat_ = fullscreenDepthFormat_;
    presentParams_ = host::gfx::PresentParams{};
    presentParams_.backBufferWidth = static_cast<uint32_t>(std::max(desktopMode_.width, 0));
    presentParams_.backBufferHeight = static_cast<uint32_t>(std::max(desktopMode_.height, 0));
    presentParams_.windowed = false;
    presentParams_.autoDepthStencil = true;
    presentParams_.depthFormat = depthFormat_;
    return;
  }

  depthFormat_ = windowDepthFormat();
  window_->setFullscreenDesktop(false);
  // Centred in the work area; a frame that would start off the desktop's
  // top or left edge moves the window right or down instead.
  int x = static_cast<int>((workAreaWidth_ - width_) * 0.5);
  int y = static_cast<int>((workAreaHeight_ - height_) * 0.5);
  if (x - windowBorders_.left < 0) x = windowBorders_.left;
  if (y - windowBorders_.top < 0) y = windowBorders_.top;
  window_->setClientRect(host::Rect{x, y, width_, height_});
  presentParams_ = host::gfx::PresentParams{};
  presentParams_.backBufferWidth = static_cast<uint32_t>(width_);
  presentParams_.backBufferHeight = static_cast<uint32_t>(height_);
  presentParams_.windowed = true;
  presentParams_.autoDepthStencil = true;
  presentParams_.depthFormat = depthFormat_;
}

// Full screen could not be had: the game goes on in a window, and the settings
// say so, so the next start does not try again.
void cD3DGraphics::fallBackToWindow() {
  fullscreen_ = false;
  if (cSettings* settings = cSettings::getInstance()) settings->setBool(kGraphics, L"fullscreen", false);
}

DepthFormat cD3DGraphics::windowDepthFormat() const {
  // Before the device exists, the format to try first (see createDevice).
  if (!device_->isCreated()) return fullscreenDepthFormat_;
  if (device_->supportsDepthFormat(DepthFormat::D24S8)) return DepthFormat::D24S8;
  if (device_->supportsDepthFormat(DepthFormat::D15S1)) return DepthFormat::D15S1;
  throw std::string(kNoStencilText);
}

bool cD3DGraphics::windowFitsDesktop() const {
  const int outerWidth = width_ + windowBorders_.left + windowBorders_.right;
  const int outerHeight = height_ + windowBorders_.top + windowBorders_.bottom;
  return outerWidth <= workAreaWidth_ && outerHeight <= workAreaHeight_;
}

Result cD3DGraphics::resetWithRetries(bool rereadSettings) {
  Result r = Result::Ok;
  for (int attempt = 0; attempt < kResetAttempts; ++attempt) {
    if (attempt > 0) clock_.sleepMs(kResetRetrySleepMs);
    if (rereadSettings)
      setupPresentation();
    else
      applyPresentation();
    r = device_->reset(presentParams_);
    // A device lost meanwhile is left to the frame protocol.
    if (r == Result::Ok || r == Result::DeviceLost) break;
  }
  return r;
}

bool cD3DGraphics::resetDevice() {
  deviceRecreated_ = true;
  releaseDeviceObjects();
  Result r = resetWithRetries(true);
  // NOTE: retrying a mode that cannot be set would hang the game; a full
  // screen that will not come goes back to a window.
  if (r != Result::Ok && r != Result::DeviceLost && fullscreen_) {
    fallBackToWindow();
    r = resetWithRetries(false);
  }
  if (r == Result::DeviceLost) return false;
  if (r != Result::Ok) reportDirect3DError(r, "Reset(...)");

  initDeviceStates();
  createSystemFont();
  createSpriteBuffers(reserveSpriteCount_);
  modeChangePending_ = false;
  window_->restore();
  window_->show();
  window_->raise();
  return true;
}

void cD3DGraphics::saveSettings() {
  cSettings* settings = cSettings::getInstance();
  if (settings == nullptr) return;
  settings->setInt(kGraphics, L"width", width_);
  settings->setInt(kGraphics, L"height", height_);
  settings->setBool(kGraphics, L"fullscreen", fullscreen_);
  settings->setUInt(kGraphics, L"reserve_sprite_count", reserveSpriteCount_);
}

void cD3DGraphics::createParticleLibrary() {
  if (particleLibrary_ != nullptr) return;
  host::fx::Library* library = host::fx::createLibrary(kParticleLibraryVersion, 0);
  if (library == nullptr) throw std::string("cD3DGraphics::createParticleLibrary(): the particle kit refused its version");
  particleLibrary_ = library;
  particleDevice_ = std::make_unique<cParticleDevice>(*this);
  particleLibrary_->setDevice(particleDevice_.get());
  deviceRecreated_ = true;
}

void cD3DGraphics::destroyParticleLibrary() {
  // The library gives its textures back through the adapter while it shuts
  // down, so the adapter goes last.
  if (particleLibrary_ != nullptr) {
    particleLibrary_->shutdown();
    host::fx::destroyLibrary(particleLibrary_);
    particleLibrary_ = nullptr;
  }
  particleDevice_.reset();
}

void cD3DGraphics::beginFrame() {
  if (!presented_) {
    // The finished frame waits; a lost device skips frames until it can be reset.
    if (device_->present() == Result::DeviceLost) {
      if (device_->testCooperativeLevel() != Result::DeviceNotReset || !resetDevice()) {
        clock_.sleepMs(kLostFrameSleepMs);
        return;
      }
    }
    presented_ = true;
  }
  // Back to a window only when it fits; otherwise the request waits.
  if (modeChangePending_ && (!fullscreen_ || windowFitsDesktop())) {
    if (!window_->exists()) {
      // The quit destroyed the window in this frame: there is nothing to switch.
      modeChangePending_ = false;
    } else {
      // A window another program destroyed ends the game here, not after the
      // switch and the first frame at the new size: those build the renderer's
      // shaders anew, seconds of a busy machine on a software one. The server
      // is asked (a round trip) only when a switch is due.
      host::endIfGameWindowGone();
      if (!resetDevice()) {
        // Lost during the reset: the next frame goes through recovery.
        presented_ = false;
        clock_.sleepMs(kLostFrameSleepMs);
        return;
      }
      host::endIfGameWindowGone();
    }
  }
  lockSpriteBuffers();
  clearBatches();
  inFrame_ = true;

  const cTimer* timer = cTimer::getInstance();
  const float t = timer != nullptr ? timer->getTime() : 0.0f;
  if (t - lastRateTime_ > 0.2f) {
    renderRate_ = static_cast<float>(framesCounted_) / (t - lastRateTime_);
    lastRateTime_ = t;
    framesCounted_ = 0;
  } else {
    ++framesCounted_;
  }
}

void cD3DGraphics::endFrame() {
  if (!inFrame_) return;
  // The batch may still rewrite the frame's storage in batch order.
  closeBatch();
  unlockSpriteBuffers();
  device_->clear(host::gfx::ClearTarget | host::gfx::ClearZBuffer | host::gfx::ClearStencil,
                 showTriangles_ ? 0xFF000000u : backColor_, 0.0f, 0);
  device_->beginScene();
  drawBatches();
  deviceRecreated_ = false;
  if (device_->getRenderState(host::gfx::RenderState::StencilEnable) != 0)
    device_->setRenderState(host::gfx::RenderState::StencilEnable, 0);
  if (fullscreen_) drawBorders();
  if (showFps_ || showTriangles_ || showCursorPos_) addOverlayText(statisticsText());
  trianglesThisFrame_ = 0;
  drawOverlayText(overlayText_, overlayRect_);
  overlayText_.clear();
  device_->endScene();
  inFrame_ = false;
  presented_ = false;
  resetFrameCounts();
}

// The two black bars beside (or above and below) the 4:3 area, as clears of
// their rectangles: the same pixels as two opaque black quads, whatever the
// blend and depth states.
void cD3DGraphics::drawBorders() {
  const int w = desktopMode_.width;
  const int h = desktopMode_.height;
  struct Span {
    int first, count;
  };
  Span columns[2];
  Span rows[2];
  if (offsetX_ > 0.0f) {
    pixelSpan(0.0f, offsetX_, w, columns[0].first, columns[0].count);
    pixelSpan(fitWidth_ + offsetX_, fitWidth_ + 2.0f * offsetX_, w, columns[1].first, columns[1].count);
    rows[0] = rows[1] = Span{0, h};
  } else {
    pixelSpan(0.0f, offsetY_, h, rows[0].first, rows[0].count);
    pixelSpan(fitHeight_ + offsetY_, fitHeight_ + 2.0f * offsetY_, h, rows[1].first, rows[1].count);
    columns[0] = columns[1] = Span{0, w};
  }
  const host::gfx::Viewport saved = device_->getViewport();
  for (int i = 0; i < 2; ++i) {
    if (columns[i].count <= 0 || rows[i].count <= 0) continue;
    const host::gfx::Viewport bar{static_cast<uint32_t>(columns[i].first), static_cast<uint32_t>(rows[i].first),
                                  static_cast<uint32_t>(columns[i].count), static_cast<uint32_t>(rows[i].count),
                                  0.0f, 1.0f};
    if (device_->setViewport(bar) == Result::Ok) device_->clear(host::gfx::ClearTarget, 0xFF000000u, 0.0f, 0);
  }
  device_->setViewport(saved);
}

bool cD3DGraphics::frameCoreStatistics(float& updateRate, float& mouseX, float& mouseY) const {
  const cLogic* logic = cLogic::getInstance();
  if (logic == nullptr) return false;
  updateRate = logic->getUpdateRate();
  mouseX = logic->getMousePosition().x;
  mouseY = logic->getMousePosition().y;
  return true;
}

std::wstring cD3DGraphics::statisticsText() const {
  float updateRate = 0.0f;
  float mouseX = 0.0f;
  float mouseY = 0.0f;
  const bool frameCore = frameCoreStatistics(updateRate, mouseX, mouseY);
  std::wostringstream text;
  if (showFps_) {
    const cTimer* timer = cTimer::getInstance();
    text << L"FPS: " << renderRate_ << L"\n"
         << L"PPS: " << (frameCore ? updateRate : 0.0f) << L"\n"
         << L"TPS: " << (timer != nullptr ? timer->getFps() : 0.0f) << L"\n";
  }
  if (showTriangles_) text << L"Triangles: " << trianglesThisFrame_ << L"\n";
  if (showCursorPos_ && frameCore) text << L"X: " << mouseX << L"\nY: " << mouseY << L"\n";
  return text.str();
}

void cD3DGraphics::addOverlayText(const std::wstring& text) {
  overlayText_ += text;
  overlayText_ += L"\n";
}

bool cD3DGraphics::getWindowRect(float rect[4]) {
  if (!window_->exists()) return false;
  const host::Rect r = window_->clientRectOnDesktop();
  rect[0] = static_cast<float>(r.x);
  rect[1] = static_cast<float>(r.y);
  rect[2] = static_cast<float>(r.x + r.width);
  rect[3] = static_cast<float>(r.y + r.height);
  return true;
}

void cD3DGraphics::captureScreen(const std::wstring& fileName, float left, float top, float right, float bottom) {
  cCaptureMapping mapping;
  mapping.width = width_;
  mapping.height = height_;
  mapping.fullscreen = fullscreen_;
  mapping.scaleX = scaleX_;
  mapping.scaleY = scaleY_;
  mapping.offsetX = offsetX_;
  mapping.offsetY = offsetY_;
  Engine::captureScreen(*device_, mapping, fileName, left, top, right, bottom);
}

void cD3DGraphics::setWireframe(bool on) {
  const uint32_t fill = on ? host::gfx::Fill::Wireframe : host::gfx::Fill::Solid;
  if (device_->getRenderState(host::gfx::RenderState::FillMode) != fill)
    device_->setRenderState(host::gfx::RenderState::FillMode, fill);
  wireframe_ = on;
}

// --- Render states, lights and matrices --------------------------------------

namespace {

using host::gfx::RenderState;
using host::gfx::TextureStageState;

// The sprite vertex: position, diffuse colour, one pair of texture coordinates.
constexpr uint32_t kSpriteFvf = host::gfx::FvfXyz | host::gfx::FvfDiffuse | host::gfx::FvfTex1;
constexpr uint32_t kSpriteVertexBytes = 24;

host::gfx::ColorValue toDevice(const cColor& c) { return host::gfx::ColorValue{c.r, c.g, c.b, c.a}; }

host::gfx::Light toDevice(const cD3DGraphics::Light& l) {
  host::gfx::Light out;
  out.type = l.type;
  out.diffuse = toDevice(l.diffuse);
  out.specular = toDevice(l.specular);
  out.ambient = toDevice(l.ambient);
  out.position = host::gfx::Vector3{l.position[0], l.position[1], l.position[2]};
  out.direction = host::gfx::Vector3{l.direction[0], l.direction[1], l.direction[2]};
  out.range = l.range;
  out.falloff = l.falloff;
  out.attenuation0 = l.attenuation0;
  out.attenuation1 = l.attenuation1;
  out.attenuation2 = l.attenuation2;
  out.theta = l.theta;
  out.phi = l.phi;
  return out;
}

} // namespace

void cD3DGraphics::initDeviceStates() {
  host::gfx::Device& d = *device_;
  const std::pair<RenderState, uint32_t> renderStates[] = {
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::AlphaTestEnable, 1},
      {RenderState::SrcBlend, host::gfx::Blend::SrcAlpha},
      {RenderState::DestBlend, host::gfx::Blend::InvSrcAlpha},
      {RenderState::AlphaFunc, host::gfx::Cmp::Greater},
      {RenderState::BlendOp, host::gfx::BlendOperation::Add},
      {RenderState::AlphaRef, 0},
      {RenderState::Lighting, 0},
      {RenderState::CullMode, host::gfx::Cull::None},
      {RenderState::ZEnable, host::gfx::ZBuffer::False},
      {RenderState::ZWriteEnable, 0},
  };
  // The device sets a state only when its value changes.
  for (const auto& state : renderStates) d.setRenderState(state.first, state.second);
  const std::pair<TextureStageState, uint32_t> stageStates[] = {
      {TextureStageState::AlphaOp, host::gfx::TextureOp::Modulate},
      {TextureStageState::AlphaArg1, host::gfx::TextureArg::Diffuse},
      {TextureStageState::AlphaArg2, host::gfx::TextureArg::Texture},
      {TextureStageState::ColorOp, host::gfx::TextureOp::Modulate},
      {TextureStageState::ColorArg1, host::gfx::TextureArg::Diffuse},
      {TextureStageState::ColorArg2, host::gfx::TextureArg::Texture},
      {TextureStageState::TexCoordIndex, 0},
      {TextureStageState::AddressU, host::gfx::TextureAddress::Clamp},
      {TextureStageState::AddressV, host::gfx::TextureAddress::Clamp},
  };
  for (const auto& state : stageStates) d.setTextureStageState(0, state.first, state.second);

  // Sprites arrive in device pixels: the projection covers the back buffer,
  // which in full screen is the desktop; meshes are placed in the drawing
  // space and carried onto the fit area by the screen transform.
  if (fullscreen_) {
    projection_ = cMatrix::orthoOffCenterLH(0.0f, float(desktopMode_.width), float(desktopMode_.height), 0.0f,
                                            kNearZ, kFarZ);
    screenTransform_ = cMatrix::scaling(scaleX_, scaleY_, 1.0f) * cMatrix::translation(offsetX_, offsetY_, 0.0f);
  } else {
    projection_ = cMatrix::orthoOffCenterLH(0.0f, float(width_), float(height_), 0.0f, kNearZ, kFarZ);
    screenTransform_ = cMatrix::identity();
  }
  view_ = cMatrix::identity();
  material_ = host::gfx::Material{};
  material_.diffuse = material_.ambient = material_.specular = material_.emissive =
      host::gfx::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  material_.power = 7.0f;
  d.setMaterial(material_);
  d.setTransform(host::gfx::TransformState::Projection, toHost(projection_));
  d.setTransform(host::gfx::TransformState::View, toHost(view_));
  d.setTransform(host::gfx::TransformState::World, toHost(view_));
  viewProjection_ = (view_ * projection_).transposed();

  createParticleLibrary();
}

void cD3DGraphics::applyMeshLighting(unsigned configuration, bool lighting) {
  host::gfx::Device& d = *device_;
  d.setRenderState(RenderState::CullMode, host::gfx::Cull::CCW);
  d.setRenderState(RenderState::ZEnable, host::gfx::ZBuffer::True);
  d.setRenderState(RenderState::ZWriteEnable, 1);
  d.setRenderState(RenderState::ZFunc, host::gfx::Cmp::Greater);
  if (lighting && configuration >= lightConfigs_.size()) {
    // NOTE: a mesh may name a configuration the constants do not have; it is
    // drawn unlit rather than read past the list.
    if (missingLightConfigs_.insert(configuration).second)
      logError("cD3DGraphics::applyMeshLighting(): light configuration " + std::to_string(configuration) +
               " does not exist (" + std::to_string(lightConfigs_.size()) + " configurations); drawn unlit");
    lighting = false;
  }
  if (!lighting) {
    d.setRenderState(RenderState::Lighting, 0);
    return;
  }
  const LightConfig& config = lightConfigs_[configuration];
  d.setRenderState(RenderState::Ambient, packColor(config.ambient));
  d.setRenderState(RenderState::Lighting, 1);
  const uint32_t count = static_cast<uint32_t>(config.lights.size());
  for (uint32_t i = 0; i < count; ++i) {
    // A light the device refuses (no known type) stays off instead of
    // becoming the default light that switching on an unset index gives.
    const bool valid = d.setLight(i, toDevice(config.lights[i])) == Result::Ok;
    d.lightEnable(i, valid);
  }
  // Lights an earlier mesh switched on beyond this configuration's count go off.
  std::vector<uint32_t> stale;
  for (const auto& slot : d.state().lights)
    if (slot.first >= count && slot.second.enabled) stale.push_back(slot.first);
  for (uint32_t index : stale) d.lightEnable(index, false);
}

void cD3DGraphics::restoreSpriteStates() {
  host::gfx::Device& d = *device_;
  d.setTextureStageState(0, TextureStageState::MagFilter, host::gfx::TextureFilter::Point);
  d.setMaterial(material_);
  d.setTransform(host::gfx::TransformState::World, toHost(view_));
  d.setRenderState(RenderState::Lighting, 0);
  d.setRenderState(RenderState::CullMode, host::gfx::Cull::None);
  d.setRenderState(RenderState::ZEnable, host::gfx::ZBuffer::False);
  d.setRenderState(RenderState::ZWriteEnable, 0);
  d.setFvf(kSpriteFvf);
}

cVector2& cD3DGraphics::screenToVirtual(const cVector2& point, cVector2& out) {
  out = point;
  if (fullscreen_) out = cVector2((point.x - offsetX_) / scaleX_, (point.y - offsetY_) / scaleY_);
  return out;
}

bool cD3DGraphics::virtualToScreen(const cVector2& point, cVector2& out) {
  float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const bool found = getWindowRect(rect);
  out = cVector2(point.x + rect[0], point.y + rect[1]);
  if (fullscreen_) out = cVector2(out.x * scaleX_ + offsetX_, out.y * scaleY_ + offsetY_);
  return found;
}

// --- Buffers, vertex shaders and the system font ------------------------------

void cD3DGraphics::setReserveSpriteCount(uint32_t count) {
  if (inFrame_) {
    logError("cD3DGraphics::setReserveSpriteCount(" + std::to_string(count) +
             "): refused between beginFrame and endFrame; the sprite buffers are kept.");
    return;
  }
  createSpriteBuffers(count);
}

void cD3DGraphics::createSpriteBuffers(uint32_t count) {
  spriteIndices_.reset();
  spriteVertices_.reset();
  indexCapacity_ = vertexCapacity_ = 0;
  reserveSpriteCount_ = count;
  if (count == 0) return;
  // In 64 bits: a count whose buffers pass 4 GiB cannot be had at all.
  const uint64_t indexBytes = uint64_t(count) * 6 * 2;
  const uint64_t vertexBytes = uint64_t(count) * 4 * kSpriteVertexBytes;
  if (vertexBytes > UINT32_MAX) throw std::bad_alloc();
  const uint32_t usage = host::gfx::UsageDynamic | host::gfx::UsageWriteOnly;
  Result r = device_->createIndexBuffer(uint32_t(indexBytes), usage, host::gfx::Pool::Default, spriteIndices_);
  if (r != Result::Ok) reportDirect3DError(r, "CreateIndexBuffer(...)");
  r = device_->createVertexBuffer(uint32_t(vertexBytes), usage, kSpriteFvf, host::gfx::Pool::Default,
                                  spriteVertices_);
  if (r != Result::Ok) {
    spriteIndices_.reset();
    reportDirect3DError(r, "CreateVertexBuffer(...)");
  }
  indexCapacity_ = 6 * count;
  vertexCapacity_ = 4 * count;
}

void cD3DGraphics::releaseDeviceObjects() {
  spriteIndices_.reset();
  spriteVertices_.reset();
  overlayFont_.reset();
}

void cD3DGraphics::createSystemFont() {
  if (!overlayFont_) overlayFont_ = std::make_unique<cOverlayFont>(*device_);
}

void cD3DGraphics::drawOverlayText(const std::wstring& text, const host::Rect& rect) {
  if (overlayFont_) overlayFont_->draw(text, rect, 0xFFFF0000u);
}

std::unique_ptr<cDeviceBuffer> cD3DGraphics::createIndexBuffer(uint32_t count) {
  const uint64_t bytes = uint64_t(count) * 2;
  if (bytes == 0 || bytes > UINT32_MAX) reportDirect3DError(Result::InvalidCall, "CreateIndexBuffer(...)");
  std::shared_ptr<host::gfx::IndexBuffer> buffer;
  const Result r =
      device_->createIndexBuffer(uint32_t(bytes), host::gfx::UsageWriteOnly, host::gfx::Pool::Managed, buffer);
  if (r != Result::Ok) reportDirect3DError(r, "CreateIndexBuffer(...)");
  return std::make_unique<cHostDeviceBuffer>(std::move(buffer));
}

std::unique_ptr<cDeviceBuffer> cD3DGraphics::createVertexBuffer(uint32_t count, uint32_t stride,
                                                                uint32_t vertexFormat) {
  const uint64_t bytes = uint64_t(count) * stride;
  if (bytes == 0 || bytes > UINT32_MAX) reportDirect3DError(Result::InvalidCall, "CreateVertexBuffer(...)");
  std::shared_ptr<host::gfx::VertexBuffer> buffer;
  const Result r = device_->createVertexBuffer(uint32_t(bytes), host::gfx::UsageWriteOnly, vertexFormat,
                                               host::gfx::Pool::Managed, buffer);
  if (r != Result::Ok) reportDirect3DError(r, "CreateVertexBuffer(...)");
  return std::make_unique<cHostDeviceBuffer>(std::move(buffer));
}

Result cD3DGraphics::createVertexShader(const uint8_t* text, size_t size, uint32_t& handle) {
  handle = 0;
  if (text == nullptr || size == 0) return Result::InvalidCall;
  return device_->createVertexShader(std::string(reinterpret_cast<const char*>(text), size), handle);
}

Result cD3DGraphics::deleteVertexShader(uint32_t handle) {
  if (handle == 0) return Result::Ok;
  return device_->deleteVertexShader(handle);
}

void cD3DGraphics::createTextureFromMemory(const void* data, const unsigned& size,
                                           std::shared_ptr<host::gfx::Texture>& texture, host::gfx::Pool pool,
                                           cImageInfo* info, unsigned width, unsigned height,
                                           const std::string& sourceName) {
  cTextureLoader(*device_).createTextureFromMemory(data, size, texture, pool, info, width, height, sourceName);
}

} // namespace Engine
