// The device's shared half: argument and order checks, the state shadow with
// Direct3D 8's defaults, and the change-only rule; see GfxDevice.h.
#include "host/GfxDevice.h"

namespace host {
namespace gfx {
namespace {

const Matrix kIdentity = Matrix::identity();

bool isWorld(TransformState which) {
  const uint32_t v = static_cast<uint32_t>(which);
  return v >= 256 && v < 256 + kWorldMatrixCount;
}

} // namespace

Device::Device() : view_(kIdentity), projection_(kIdentity), world_(kWorldMatrixCount, kIdentity) {
  restoreDefaults();
}

Device::~Device() = default;

uint32_t Device::defaultRenderState(RenderState state, bool autoDepthStencil) {
  switch (state) {
    case RenderState::ZEnable: return autoDepthStencil ? ZBuffer::True : ZBuffer::False;
    case RenderState::FillMode: return Fill::Solid;
    case RenderState::ZWriteEnable: return 1;
    case RenderState::AlphaTestEnable: return 0;
    case RenderState::SrcBlend: return Blend::One;
    case RenderState::DestBlend: return Blend::Zero;
    case RenderState::CullMode: return Cull::CCW;
    case RenderState::ZFunc: return Cmp::LessEqual;
    case RenderState::AlphaRef: return 0;
    case RenderState::AlphaFunc: return Cmp::Always;
    case RenderState::DitherEnable: return 0;
    case RenderState::AlphaBlendEnable: return 0;
    case RenderState::SpecularEnable: return 0;
    case RenderState::StencilEnable: return 0;
    case RenderState::StencilFail: return StencilOp::Keep;
    case RenderState::StencilZFail: return StencilOp::Keep;
    case RenderState::StencilPass: return StencilOp::Keep;
    case RenderState::StencilFunc: return Cmp::Always;
    case RenderState::StencilRef: return 0;
    case RenderState::StencilMask: return 0xFFFFFFFFu;
    case RenderState::StencilWriteMask: return 0xFFFFFFFFu;
    case RenderState::Lighting: return 1;
    case RenderState::Ambient: return 0;
    case RenderState::VertexBlend: return VertexBlendMode::Disable;
    case RenderState::IndexedVertexBlendEnable: return 0;
    case RenderState::BlendOp: return BlendOperation::Add;
    case RenderState::Count: break;
  }
  return 0;
}

uint32_t Device::defaultTextureStageState(uint32_t stage, TextureStageState state) {
  switch (state) {
    case TextureStageState::ColorOp: return stage == 0 ? TextureOp::Modulate : TextureOp::Disable;
    case TextureStageState::ColorArg1: return TextureArg::Texture;
    case TextureStageState::ColorArg2: return TextureArg::Current;
    case TextureStageState::AlphaOp: return stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable;
    case TextureStageState::AlphaArg1: return TextureArg::Texture;
    case TextureStageState::AlphaArg2: return TextureArg::Current;
    case TextureStageState::TexCoordIndex: return stage;
    case TextureStageState::AddressU: return TextureAddress::Wrap;
    case TextureStageState::AddressV: return TextureAddress::Wrap;
    case TextureStageState::MagFilter: return TextureFilter::Point;
    case TextureStageState::MinFilter: return TextureFilter::Point;
    case TextureStageState::MipFilter: return TextureFilter::None;
    case TextureStageState::Count: break;
  }
  return 0;
}

void Device::restoreDefaults() {
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    renderStates_[i] = defaultRenderState(static_cast<RenderState>(i), params_.autoDepthStencil);
  for (uint32_t s = 0; s < kTextureStageCount; ++s)
    for (uint32_t i = 0; i < kTextureStageStateCount; ++i)
      stageStates_[s][i] = defaultTextureStageState(s, static_cast<TextureStageState>(i));
  view_ = kIdentity;
  projection_ = kIdentity;
  world_.assign(kWorldMatrixCount, kIdentity);
  viewport_ = Viewport{0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
  inScene_ = false;
}

Result Device::create(Window& window, const PresentParams& params) {
  if (created_ || params.backBufferWidth == 0 || params.backBufferHeight == 0)
    return Result::InvalidCall;
  const Result r = doCreate(window, params);
  if (r != Result::Ok) return r;
  if (params.autoDepthStencil && !depthFormatFits(params.depthFormat, bits_)) {
    doRelease();
    return Result::NotAvailable;
  }
  created_ = true;
  params_ = params;
  restoreDefaults();
  doApplyAll();
  return Result::Ok;
}

Result Device::reset(const PresentParams& params) {
  if (!created_ || inScene_ || params.backBufferWidth == 0 || params.backBufferHeight == 0)
    return Result::InvalidCall;
  if (params.autoDepthStencil && !depthFormatFits(params.depthFormat, bits_))
    return Result::NotAvailable;
  const Result r = doReset(params);
  if (r != Result::Ok) return r;
  params_ = params;
  restoreDefaults();
  doApplyAll();
  return Result::Ok;
}

Result Device::present() {
  if (!created_ || inScene_) return Result::InvalidCall;
  return doPresent();
}

Result Device::testCooperativeLevel() {
  if (!created_) return Result::InvalidCall;
  return doTestCooperativeLevel();
}

Result Device::beginScene() {
  if (!created_ || inScene_) return Result::InvalidCall;
  inScene_ = true;
  doBeginScene();
  return Result::Ok;
}

Result Device::endScene() {
  if (!created_ || !inScene_) return Result::InvalidCall;
  inScene_ = false;
  doEndScene();
  return Result::Ok;
}

Result Device::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  if (!created_) return Result::InvalidCall;
  const uint32_t known = ClearTarget | ClearZBuffer | ClearStencil;
  if (flags == 0 || (flags & ~known) != 0) return Result::InvalidCall;
  // As in Direct3D: no depth or stencil clear without a depth-stencil buffer.
  if ((flags & (ClearZBuffer | ClearStencil)) && !params_.autoDepthStencil) return Result::InvalidCall;
  if (!(z >= 0.0f && z <= 1.0f)) return Result::InvalidCall;
  doClear(flags, argb, z, stencil);
  return Result::Ok;
}

Result Device::setViewport(const Viewport& v) {
  if (!created_) return Result::InvalidCall;
  if (v.width == 0 || v.height == 0 ||
      uint64_t(v.x) + v.width > params_.backBufferWidth ||
      uint64_t(v.y) + v.height > params_.backBufferHeight ||
      !(v.minZ >= 0.0f && v.minZ <= v.maxZ && v.maxZ <= 1.0f))
    return Result::InvalidCall;
  viewport_ = v;
  doSetViewport(v);
  return Result::Ok;
}

Result Device::setRenderState(RenderState state, uint32_t value) {
  const uint32_t i = static_cast<uint32_t>(state);
  if (!created_ || i >= kRenderStateCount) return Result::InvalidCall;
  if (renderStates_[i] == value) return Result::Ok;
  renderStates_[i] = value;
  doSetRenderState(state, value);
  return Result::Ok;
}

uint32_t Device::getRenderState(RenderState state) const {
  const uint32_t i = static_cast<uint32_t>(state);
  return i < kRenderStateCount ? renderStates_[i] : 0;
}

Result Device::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
  const uint32_t i = static_cast<uint32_t>(state);
  if (!created_ || stage >= kTextureStageCount || i >= kTextureStageStateCount)
    return Result::InvalidCall;
  if (stageStates_[stage][i] == value) return Result::Ok;
  stageStates_[stage][i] = value;
  doSetTextureStageState(stage, state, value);
  return Result::Ok;
}

uint32_t Device::getTextureStageState(uint32_t stage, TextureStageState state) const {
  const uint32_t i = static_cast<uint32_t>(state);
  if (stage >= kTextureStageCount || i >= kTextureStageStateCount) return 0;
  return stageStates_[stage][i];
}

Result Device::setTransform(TransformState which, const Matrix& matrix) {
  if (!created_) return Result::InvalidCall;
  if (which == TransformState::View)
    view_ = matrix;
  else if (which == TransformState::Projection)
    projection_ = matrix;
  else if (isWorld(which))
    world_[static_cast<uint32_t>(which) - 256] = matrix;
  else
    return Result::InvalidCall;
  doSetTransform(which, matrix);
  return Result::Ok;
}

const Matrix& Device::getTransform(TransformState which) const {
  if (which == TransformState::View) return view_;
  if (which == TransformState::Projection) return projection_;
  if (isWorld(which)) return world_[static_cast<uint32_t>(which) - 256];
  return kIdentity;
}

bool Device::rectInside(int x, int y, int w, int h) const {
  return x >= 0 && y >= 0 && w > 0 && h > 0 &&
         int64_t(x) + w <= int64_t(params_.backBufferWidth) &&
         int64_t(y) + h <= int64_t(params_.backBufferHeight);
}

Result Device::readBack(int x, int y, int w, int h, std::vector<uint8_t>& out) {
  if (!created_ || !rectInside(x, y, w, h)) return Result::InvalidCall;
  const uint32_t rowBytes = (uint32_t(w) * 3u + 3u) & ~3u;
  out.assign(size_t(rowBytes) * uint32_t(h), 0);
  return doReadBack(x, y, w, h, rowBytes, out.data());
}

Result Device::readDepthStencil(int x, int y, int w, int h, std::vector<float>& depth,
                                std::vector<uint8_t>& stencil) {
  if (!created_ || !params_.autoDepthStencil || !rectInside(x, y, w, h)) return Result::InvalidCall;
  depth.assign(size_t(w) * size_t(h), 0.0f);
  stencil.assign(size_t(w) * size_t(h), 0);
  return doReadDepthStencil(x, y, w, h, depth.data(), stencil.data());
}

} // namespace gfx
} // namespace host
