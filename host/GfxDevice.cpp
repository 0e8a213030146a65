// The device's shared half: argument and order checks, the state shadow with
// Direct3D 8's defaults, the change-only rule, resource creation and the
// bounds checks of every draw; see GfxDevice.h.
#include "host/GfxDevice.h"

#include <atomic>
#include <cstring>   // memcmp, memcpy

namespace host {
namespace gfx {
namespace {

// Checks and records state changes and draws in the manner of Direct3D 8, then passes them to the
// backend through the do... hooks. setViewport and setTransform forward each accepted value; the
// other setters compare with state_ and forward only changes, so state_ has to match what the
// backend was last told. create and reset therefore restore the defaults and push them all with
// doApplyAll. A draw goes through prepareDraw, which fills a DrawCall from state_ and checks its
// ranges. create must come first, and draws also need an open scene.
const Matrix kIdentity = Matrix::identity();

// Serials start at 1, and the atomic counter keeps them distinct even when devices are made on
// several threads. Buffers are stamped with the serial of their device.
uint64_t nextDeviceSerial() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

bool sameColor(const ColorValue& a, const ColorValue& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameMaterial(const Material& a, const Material& b) {
  return sameColor(a.diffuse, b.diffuse) && sameColor(a.ambient, b.ambient) &&
         sameColor(a.specular, b.specular) && sameColor(a.emissive, b.emissive) &&
         std::memcmp(&a.power, &b.power, sizeof a.power) == 0;
}

bool sameLight(const Light& a, const Light& b) {
  // NOTE: field by field, as the struct may have padding on other ABIs.
  return a.type == b.type && sameColor(a.diffuse, b.diffuse) && sameColor(a.specular, b.specular) &&
         sameColor(a.ambient, b.ambient) && std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
         std::memcmp(&a.direction, &b.direction, sizeof a.direction) == 0 &&
         std::memcmp(&a.range, &b.range, sizeof(float)) == 0 &&
         std::memcmp(&a.falloff, &b.falloff, sizeof(float)) == 0 &&
         std::memcmp(&a.attenuation0, &b.attenuation0, sizeof(float)) == 0 &&
         std::memcmp(&a.attenuation1, &b.attenuation1, sizeof(float)) == 0 &&
         std::memcmp(&a.attenuation2, &b.attenuation2, sizeof(float)) == 0 &&
         std::memcmp(&a.theta, &b.theta, sizeof(float)) == 0 &&
         std::memcmp(&a.phi, &b.phi, sizeof(float)) == 0;
}

bool validLightType(uint32_t type) {
  return type == LightType::Point || type == LightType::Spot || type == LightType::Directional;
}

bool validPool(Pool pool) {
  return pool == Pool::Default || pool == Pool::Managed || pool == Pool::SystemMem;
}

// The vertex inputs of every vertex shader: the sprite vertex (position,
// diffuse colour, u, v).
constexpr uint32_t kShaderInputFvf = FvfXyz | FvfDiffuse | FvfTex1;

// World matrix i has the number 256 + i, so 258 is world[2]. Callers subtract 256 only after this
// test has passed.
bool isWorld(TransformState which) {
  const uint32_t v = static_cast<uint32_t>(which);
  return v >= 256 && v < 256 + kWorldMatrixCount;
}

} // namespace

// The getters do not ask whether the device was created, so the shadow has to hold defaults from
// the start.
Device::Device() : serial_(nextDeviceSerial()) { restoreDefaults(); }

Device::~Device() = default;

uint32_t Device::defaultRenderState(RenderState state, bool autoDepthStencil) {
  switch (state) {
    // The one default here that depends on the present parameters: depth testing starts on only
    // when there is a depth buffer.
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
    // Count is listed instead of a default label, so a compiler that checks enum switches can
    // report a state added without a default value.
    case RenderState::Count: break;
  }
  return 0;
}

uint32_t Device::defaultTextureStageState(uint32_t stage, TextureStageState state) {
  switch (state) {
    // Only stage 0 is active at first, multiplying the texture by the current colour; the later
    // stages stay off until they are given an operation.
    case TextureStageState::ColorOp: return stage == 0 ? TextureOp::Modulate : TextureOp::Disable;
    case TextureStageState::ColorArg1: return TextureArg::Texture;
    case TextureStageState::ColorArg2: return TextureArg::Current;
    case TextureStageState::AlphaOp: return stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable;
    case TextureStageState::AlphaArg1: return TextureArg::Texture;
    case TextureStageState::AlphaArg2: return TextureArg::Current;
    // Each stage starts with the texture coordinate set of its own number.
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
  // Assigning a fresh state also drops the shared pointers to bound textures and buffers and
  // forgets all lights. This changes the shadow alone, so create and reset follow it with
  // doApplyAll.
  state_ = DeviceState();
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    state_.renderStates[i] = defaultRenderState(static_cast<RenderState>(i), params_.autoDepthStencil);
  for (uint32_t s = 0; s < kTextureStageCount; ++s)
    for (uint32_t i = 0; i < kTextureStageStateCount; ++i)
      state_.stageStates[s][i] = defaultTextureStageState(s, static_cast<TextureStageState>(i));
  // The viewport covers the whole back buffer, so params_ must already hold the new size when this
  // runs.
  state_.viewport = Viewport{0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
  inScene_ = false;
}

void Device::logLine(const std::string& line) const {
  // Without a sink the line is dropped; calling an empty std::function would throw.
  if (logSink_) logSink_(line);
}

Result Device::create(Window& window, const PresentParams& params) {
  if (created_ || params.backBufferWidth == 0 || params.backBufferHeight == 0)
    return Result::InvalidCall;
  const Result r = doCreate(window, params);
  if (r != Result::Ok) return r;
  // Checked after doCreate here, but before the backend is touched in reset. On a misfit doRelease
  // undoes the creation and created_ stays false, so create may be tried again.
  if (params.autoDepthStencil && !depthFormatFits(params.depthFormat, bits_)) {
    doRelease();
    return Result::NotAvailable;
  }
  created_ = true;
  // Must precede restoreDefaults, which takes the viewport size and the depth default from
  // params_.
  params_ = params;
  restoreDefaults();
  doApplyAll();
  return Result::Ok;
}

Result Device::reset(const PresentParams& params) {
  if (!created_ || inScene_ || params.backBufferWidth == 0 || params.backBufferHeight == 0)
    return Result::InvalidCall;
  // Refused before doReset, so the device keeps its parameters and state.
  if (params.autoDepthStencil && !depthFormatFits(params.depthFormat, bits_))
    return Result::NotAvailable;
  const Result r = doReset(params);
  // On failure params_ and state_ keep their old values, since both are replaced only after the
  // backend has succeeded.
  if (r != Result::Ok) return r;
  params_ = params;
  restoreDefaults();
  doApplyAll();
  return Result::Ok;
}

Result Device::present() {
  if (!created_ || inScene_) return Result::InvalidCall;
  // The counters roll over before doPresent, so a frame's count is closed even when presenting
  // fails.
  drawCallsOfLastFrame_ = drawCallsSincePresent_;
  drawCallsSincePresent_ = 0;
  return doPresent();
}

Result Device::testCooperativeLevel() {
  if (!created_) return Result::InvalidCall;
  return doTestCooperativeLevel();
}

Result Device::beginScene() {
  // Scenes do not nest: a second beginScene without an endScene is refused.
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
  // Refuses an empty request as well as any bit outside the three known ones.
  if (flags == 0 || (flags & ~known) != 0) return Result::InvalidCall;
  // As in Direct3D: no depth or stencil clear without a depth-stencil buffer.
  if ((flags & (ClearZBuffer | ClearStencil)) && !params_.autoDepthStencil) return Result::InvalidCall;
  // The negated form also refuses NaN, which would pass a test for z < 0 or z > 1. It applies even
  // when only the colour target is cleared.
  if (!(z >= 0.0f && z <= 1.0f)) return Result::InvalidCall;
  doClear(flags, argb, z, stencil);
  return Result::Ok;
}

Result Device::setViewport(const Viewport& v) {
  if (!created_) return Result::InvalidCall;
  // The sums are made in 64 bits: x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and look
  // valid. The negated depth test refuses NaN as well.
  if (v.width == 0 || v.height == 0 ||
      uint64_t(v.x) + v.width > params_.backBufferWidth ||
      uint64_t(v.y) + v.height > params_.backBufferHeight ||
      !(v.minZ >= 0.0f && v.minZ <= v.maxZ && v.maxZ <= 1.0f))
    return Result::InvalidCall;
  state_.viewport = v;
  doSetViewport(v);
  return Result::Ok;
}

Result Device::setRenderState(RenderState state, uint32_t value) {
  const uint32_t i = static_cast<uint32_t>(state);
  if (!created_ || i >= kRenderStateCount) return Result::InvalidCall;
  if (state_.renderStates[i] == value) return Result::Ok;
  state_.renderStates[i] = value;
  doSetRenderState(state, value);
  return Result::Ok;
}

uint32_t Device::getRenderState(RenderState state) const {
  const uint32_t i = static_cast<uint32_t>(state);
  // An unknown state reads as 0, which a caller cannot tell from a state whose value is 0.
  return i < kRenderStateCount ? state_.renderStates[i] : 0;
}

Result Device::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
  const uint32_t i = static_cast<uint32_t>(state);
  if (!created_ || stage >= kTextureStageCount || i >= kTextureStageStateCount)
    return Result::InvalidCall;
  if (state_.stageStates[stage][i] == value) return Result::Ok;
  state_.stageStates[stage][i] = value;
  doSetTextureStageState(stage, state, value);
  return Result::Ok;
}

uint32_t Device::getTextureStageState(uint32_t stage, TextureStageState state) const {
  const uint32_t i = static_cast<uint32_t>(state);
  if (stage >= kTextureStageCount || i >= kTextureStageStateCount) return 0;
  return state_.stageStates[stage][i];
}

Result Device::setTransform(TransformState which, const Matrix& matrix) {
  if (!created_) return Result::InvalidCall;
  if (which == TransformState::View)
    state_.view = matrix;
  else if (which == TransformState::Projection)
    state_.projection = matrix;
  else if (isWorld(which))
    state_.world[static_cast<uint32_t>(which) - 256] = matrix;
  else
    return Result::InvalidCall;
  // Sent even when the matrix is unchanged; applyState compares before it calls.
  doSetTransform(which, matrix);
  return Result::Ok;
}

// Returns a reference into the shadow, so a later setTransform changes what the caller sees. A
// caller that wants to restore the matrix has to copy it. An unknown state gives the identity.
const Matrix& Device::getTransform(TransformState which) const {
  if (which == TransformState::View) return state_.view;
  if (which == TransformState::Projection) return state_.projection;
  if (isWorld(which)) return state_.world[static_cast<uint32_t>(which) - 256];
  return kIdentity;
}

bool Device::rectInside(int x, int y, int w, int h) const {
  // Adding in 64 bits keeps x = 2147483647 with w = 1 from overflowing int, which would be
  // undefined.
  return x >= 0 && y >= 0 && w > 0 && h > 0 &&
         int64_t(x) + w <= int64_t(params_.backBufferWidth) &&
         int64_t(y) + h <= int64_t(params_.backBufferHeight);
}

Result Device::readBack(int x, int y, int w, int h, std::vector<uint8_t>& out) {
  if (!created_ || !rectInside(x, y, w, h)) return Result::InvalidCall;
  // Three bytes a pixel, with the row rounded up to a multiple of four: w = 5 gives 15 bytes and a
  // row of 16, w = 4 stays at 12.
  const uint32_t rowBytes = (uint32_t(w) * 3u + 3u) & ~3u;
  out.assign(size_t(rowBytes) * uint32_t(h), 0);
  return doReadBack(x, y, w, h, rowBytes, out.data());
}

Result Device::readDepthStencil(int x, int y, int w, int h, std::vector<float>& depth,
                                std::vector<uint8_t>& stencil) {
  if (!created_ || !params_.autoDepthStencil || !rectInside(x, y, w, h)) return Result::InvalidCall;
  // One float and one byte for each pixel, without the row padding that readBack has.
  depth.assign(size_t(w) * size_t(h), 0.0f);
  stencil.assign(size_t(w) * size_t(h), 0);
  return doReadDepthStencil(x, y, w, h, depth.data(), stencil.data());
}

Result Device::createTexture(uint32_t width, uint32_t height, Pool pool, std::shared_ptr<Texture>& out) {
  // Cleared before the checks, so a refused call does not leave an older texture in the caller's
  // hands.
  out.reset();
  if (!created_ || width == 0 || height == 0 || width > maxTextureSize_ || height > maxTextureSize_ ||
      !validPool(pool))
    return Result::InvalidCall;
  // Textures and both kinds of buffer take their ids from one counter. A creation that fails still
  // uses up its number, so ids may have gaps.
  return doCreateTexture(nextId_++, width, height, pool, out);
}

Result Device::createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool,
                                  std::shared_ptr<VertexBuffer>& out) {
  out.reset();
  if (!created_ || bytes == 0 || !validPool(pool)) return Result::InvalidCall;
  const uint64_t id = nextId_++;
  // The backend may refuse before the object exists, in which case out stays empty. The first
  // argument tells vertex buffers (true) from index buffers (false).
  const Result r = doCreateBuffer(true, id, bytes, usage, fvf, pool);
  if (r != Result::Ok) return r;
  out = std::make_shared<VertexBuffer>(serial_, id, bytes, usage, fvf, pool);
  return Result::Ok;
}

Result Device::createIndexBuffer(uint32_t bytes, uint32_t usage, Pool pool, std::shared_ptr<IndexBuffer>& out) {
  out.reset();
  if (!created_ || bytes == 0 || !validPool(pool)) return Result::InvalidCall;
  const uint64_t id = nextId_++;
  // The 0 stands in the place of the vertex format, which an index buffer does not have.
  const Result r = doCreateBuffer(false, id, bytes, usage, 0, pool);
  if (r != Result::Ok) return r;
  out = std::make_shared<IndexBuffer>(serial_, id, bytes, usage, pool);
  return Result::Ok;
}

Result Device::setTexture(uint32_t stage, std::shared_ptr<Texture> texture) {
  if (!created_ || stage >= kTextureStageCount) return Result::InvalidCall;
  // Null is allowed and unbinds the stage. A texture the device does not own, or one in system
  // memory, cannot be bound.
  if (texture && (!owns(texture.get()) || texture->pool() == Pool::SystemMem)) return Result::InvalidCall;
  if (state_.textures[stage] == texture) return Result::Ok;
  state_.textures[stage] = std::move(texture);
  // The argument was moved from and is empty now, so the pointer has to come from state_. The
  // shadow's share keeps the texture alive while it is bound.
  doSetTexture(stage, state_.textures[stage].get());
  return Result::Ok;
}

const std::shared_ptr<Texture>& Device::getTexture(uint32_t stage) const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::shared_ptr<Texture> none;
  return stage < kTextureStageCount ? state_.textures[stage] : none;
}

Result Device::setStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer> buffer, uint32_t stride) {
  if (!created_ || stream != 0) return Result::InvalidCall;
  if (buffer && (!owns(buffer.get()) || buffer->pool() == Pool::SystemMem)) return Result::InvalidCall;
  // With the stride forced to 0, unbinding twice with different strides counts as no change.
  if (!buffer) stride = 0;
  if (state_.stream == buffer && state_.streamStride == stride) return Result::Ok;
  state_.stream = std::move(buffer);
  state_.streamStride = stride;
  doSetStreamSource(state_.stream.get(), stride);
  return Result::Ok;
}

Result Device::setIndices(std::shared_ptr<IndexBuffer> buffer, uint32_t baseVertex) {
  if (!created_) return Result::InvalidCall;
  if (buffer && (!owns(buffer.get()) || buffer->pool() == Pool::SystemMem)) return Result::InvalidCall;
  // The base vertex is part of the comparison because it shifts the vertices a draw reads even
  // when the index buffer stays the same.
  if (state_.indices == buffer && state_.baseVertex == baseVertex) return Result::Ok;
  state_.indices = std::move(buffer);
  state_.baseVertex = baseVertex;
  doSetIndices(state_.indices.get(), baseVertex);
  return Result::Ok;
}

Result Device::setFvf(uint32_t fvf) {
  VertexLayout layout;
  // The layout is computed only to learn whether the format is supported; prepareDraw works it out
  // again for each draw.
  if (!created_ || !vertexLayout(fvf, layout)) return Result::InvalidCall;
  // With a shader active, setting the same format is still a change, because it switches back from
  // the shader to the format.
  if (state_.vertexShader == 0 && state_.fvf == fvf) return Result::Ok;
  state_.fvf = fvf;
  state_.vertexShader = 0;
  doSetVertexProcessing(fvf, 0);
  return Result::Ok;
}

Result Device::setVertexShader(uint32_t handle) {
  if (!created_ || shaders_.count(handle) == 0) return Result::InvalidCall;
  if (state_.vertexShader == handle) return Result::Ok;
  state_.vertexShader = handle;
  // The format stays recorded while the shader is active and goes to the hook along with the
  // handle.
  doSetVertexProcessing(state_.fvf, handle);
  return Result::Ok;
}

Result Device::createVertexShader(const std::string& source, uint32_t& handle) {
  handle = 0;
  if (!created_) return Result::InvalidCall;
  // The number is taken for good only after the backend accepts the source, so a refused shader
  // uses up no handle and the caller gets 0.
  const uint32_t h = nextShader_;
  std::string log;
  if (!doCreateVertexShader(h, source, log)) {
    logLine("Vertex shader refused: " + log);
    return Result::InvalidCall;
  }
  ++nextShader_;
  shaders_.insert(h);
  handle = h;
  return Result::Ok;
}

Result Device::deleteVertexShader(uint32_t handle) {
  // erase both tests and removes the handle, so deleting it twice is refused the second time.
  if (!created_ || shaders_.erase(handle) == 0) return Result::InvalidCall;
  doDeleteVertexShader(handle);
  // Deleting the active shader also clears the format, so state_ no longer names a handle that is
  // gone.
  if (state_.vertexShader == handle) {
    state_.vertexShader = 0;
    state_.fvf = 0;
    doSetVertexProcessing(0, 0);
  }
  return Result::Ok;
}

Result Device::setVertexShaderConstant(uint32_t reg, const float* data, uint32_t count) {
  // The range is added in 64 bits, so a large reg cannot wrap round to a valid one. Null data is
  // accepted only with a count of 0.
  if (!created_ || (count > 0 && !data) || uint64_t(reg) + count > kVertexShaderConstantCount)
    return Result::InvalidCall;
  if (count == 0) return Result::Ok;
  // A register holds four floats, so register 5 starts at float 20.
  float* target = &state_.constants[size_t(reg) * 4];
  // The range is compared as a whole: one differing float sends all count registers.
  if (std::memcmp(target, data, sizeof(float) * 4 * count) == 0) return Result::Ok;
  // The hook gets no data pointer, so the new values must be in state_ before it is called.
  std::memcpy(target, data, sizeof(float) * 4 * count);
  doSetVertexShaderConstant(reg, count);
  return Result::Ok;
}

Result Device::setMaterial(const Material& material) {
  if (!created_) return Result::InvalidCall;
  if (sameMaterial(state_.material, material)) return Result::Ok;
  state_.material = material;
  doSetMaterial(material);
  return Result::Ok;
}

Result Device::setLight(uint32_t index, const Light& light) {
  if (!created_ || !validLightType(light.type)) return Result::InvalidCall;
  auto it = state_.lights.find(index);
  // Looks the slot up without creating it, so the first setLight for an index reaches the backend
  // whatever its values are.
  if (it != state_.lights.end() && sameLight(it->second.light, light)) return Result::Ok;
  // Only the light part of the slot is replaced; a light that is switched on stays on with its new
  // values.
  state_.lights[index].light = light;
  doSetLight(index, light);
  return Result::Ok;
}

Result Device::lightEnable(uint32_t index, bool enable) {
  if (!created_) return Result::InvalidCall;
  auto it = state_.lights.find(index);
  if (it == state_.lights.end()) {
    // Switching off a light that was never set needs no slot, so none is made.
    if (!enable) return Result::Ok;
    // As in Direct3D: switching on a light never set gives the default light.
    it = state_.lights.emplace(index, LightSlot{defaultLight(), false}).first;
    // The backend gets the default light's values before it is told to switch the light on.
    doSetLight(index, it->second.light);
  }
  if (it->second.enabled == enable) return Result::Ok;
  it->second.enabled = enable;
  doLightEnable(index, enable);
  return Result::Ok;
}

bool Device::getLight(uint32_t index, Light& out) const {
  auto it = state_.lights.find(index);
  if (it == state_.lights.end()) return false;
  out = it->second.light;
  return true;
}

bool Device::getLightEnable(uint32_t index) const {
  auto it = state_.lights.find(index);
  return it != state_.lights.end() && it->second.enabled;
}

Result Device::setBlendMatrixCount(uint32_t count) {
  if (!created_ || count > kWorldMatrixCount) return Result::InvalidCall;
  if (state_.blendMatrixCount == count) return Result::Ok;
  state_.blendMatrixCount = count;
  doSetBlendMatrixCount(count);
  return Result::Ok;
}

// Completes a call whose counts and indexed flag the caller has set, and refuses one that would
// read outside the bound buffers. The pointers it stores lead straight into the buffers' memory,
// so the call is meant to be drawn at once, not kept.
Result Device::prepareDraw(DrawCall& call) const {
  if (!created_ || !inScene_ || call.primitiveCount == 0) return Result::InvalidCall;
  // The vertex format: the shader's fixed inputs, or the fvf.
  call.shader = state_.vertexShader;
  if (!vertexLayout(call.shader ? kShaderInputFvf : state_.fvf, call.layout)) return Result::InvalidCall;
  const VertexBuffer* vb = state_.stream.get();
  // The stride may exceed the size of the layout, and the extra bytes are then stepped over. A
  // smaller one would make neighbouring vertices overlap and is refused.
  if (!vb || vb->isLocked() || state_.streamStride < call.layout.size) return Result::InvalidCall;
  const Texture* texture = state_.textures[0].get();
  if (texture && texture->isLocked()) return Result::InvalidCall;
  call.stride = state_.streamStride;

  const uint64_t vertexBytes = vb->size();
  uint64_t base = 0;
  if (call.indexed) {
    const IndexBuffer* ib = state_.indices.get();
    if (!ib || ib->isLocked()) return Result::InvalidCall;
    // Three indices for each triangle: startIndex 6 with 2 triangles reads indices 6 to 11, so the
    // buffer needs at least 12.
    const uint64_t indexCount = uint64_t(call.primitiveCount) * 3;
    if (uint64_t(call.startIndex) + indexCount > ib->indexCount()) return Result::InvalidCall;
    if (call.vertexCount == 0) return Result::InvalidCall;
    call.indices = reinterpret_cast<const uint16_t*>(ib->data()) + call.startIndex;
    // minVertex 4 with vertexCount 3 admits the indices 4, 5 and 6. The sum is made in 64 bits so
    // that it cannot wrap.
    const uint64_t last = uint64_t(call.minVertex) + call.vertexCount;   // one past
    // Every index of the draw is looked at on each call, so the cost grows with the primitive
    // count. The vertex range check below relies on this: it tests only the end of the declared
    // range.
    for (uint64_t i = 0; i < indexCount; ++i) {
      uint16_t index;
      std::memcpy(&index, call.indices + i, sizeof index);
      if (index < call.minVertex || index >= last) return Result::InvalidCall;
    }
    // Only indexed draws are shifted by the base vertex; for the others base stays 0.
    base = state_.baseVertex;
  } else {
    const uint64_t count = uint64_t(call.primitiveCount) * 3;
    // The count has to fit the 32-bit field below; 1431655765 triangles, giving 4294967295
    // vertices, are the most that do.
    if (count > 0xFFFFFFFFu) return Result::InvalidCall;
    call.vertexCount = uint32_t(count);
  }
  // The last vertex read must lie wholly in the buffer. (Divided rather than
  // multiplied: base and stride are both 32-bit, their product need not fit.)
  const uint64_t lastVertex = base + call.minVertex + call.vertexCount - 1;
  // With 240 bytes and a size and stride of 24, (240 - 24) / 24 = 9, so vertex 9 is the last one
  // allowed. The first test keeps the unsigned subtraction from wrapping in a buffer smaller than
  // one vertex.
  if (vertexBytes < call.layout.size || lastVertex > (vertexBytes - call.layout.size) / call.stride)
    return Result::InvalidCall;
  // The base vertex is already contained in this pointer, so minVertex and the indices count from
  // here and it must not be added again.
  call.vertices = vb->data() + base * call.stride;
  return Result::Ok;
}

Result Device::drawIndexedPrimitive(uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                    uint32_t primitiveCount) {
  DrawCall call;
  call.indexed = true;
  call.minVertex = minIndex;
  call.vertexCount = numVertices;
  call.startIndex = startIndex;
  call.primitiveCount = primitiveCount;
  const Result r = prepareDraw(call);
  if (r != Result::Ok) return r;
  return countDraw(doDraw(call));
}

Result Device::countDraw(Result drawn) {
  // Only draws the backend completed are counted; a failed one passes its result on unchanged.
  if (drawn == Result::Ok) ++drawCallsSincePresent_;
  return drawn;
}

Result Device::drawPrimitive(uint32_t startVertex, uint32_t primitiveCount) {
  DrawCall call;
  // Without indices, minVertex carries the first vertex to read, and prepareDraw derives
  // vertexCount from the primitive count.
  call.minVertex = startVertex;
  call.primitiveCount = primitiveCount;
  const Result r = prepareDraw(call);
  if (r != Result::Ok) return r;
  return countDraw(doDraw(call));
}

// Replays a snapshot through the ordinary setters, so their checks apply and values that already
// match cost no backend call. Their results are not passed on: a refused value is skipped and the
// rest still applied.
Result Device::applyState(const DeviceState& s) {
  if (!created_) return Result::InvalidCall;
  // setViewport forwards without comparing, so the comparison is made here; the same goes for the
  // matrices below.
  if (std::memcmp(&s.viewport, &state_.viewport, sizeof s.viewport) != 0) setViewport(s.viewport);
  for (uint32_t i = 0; i < kRenderStateCount; ++i) setRenderState(static_cast<RenderState>(i), s.renderStates[i]);
  for (uint32_t stage = 0; stage < kTextureStageCount; ++stage)
    for (uint32_t i = 0; i < kTextureStageStateCount; ++i)
      setTextureStageState(stage, static_cast<TextureStageState>(i), s.stageStates[stage][i]);
  if (s.view != state_.view) setTransform(TransformState::View, s.view);
  if (s.projection != state_.projection) setTransform(TransformState::Projection, s.projection);
  // A snapshot may hold fewer world matrices than the device; those it lacks keep their present
  // values.
  for (uint32_t i = 0; i < kWorldMatrixCount && i < s.world.size(); ++i)
    if (s.world[i] != state_.world[i]) setTransform(worldMatrix(i), s.world[i]);
  setBlendMatrixCount(s.blendMatrixCount);
  setMaterial(s.material);
  // Lights: those of the snapshot as they were; any other switched off.
  for (const auto& entry : state_.lights)
    if (entry.second.enabled && s.lights.count(entry.first) == 0) lightEnable(entry.first, false);
  for (const auto& entry : s.lights) {
    // Has to come before lightEnable, which would otherwise create a default light for an index it
    // does not know.
    setLight(entry.first, entry.second.light);
    lightEnable(entry.first, entry.second.enabled);
  }
  for (uint32_t stage = 0; stage < kTextureStageCount; ++stage) setTexture(stage, s.textures[stage]);
  setStreamSource(0, s.stream, s.streamStride);
  setIndices(s.indices, s.baseVertex);
  // The shader may have been deleted since the snapshot was taken, so the handle is looked up
  // first.
  if (s.vertexShader != 0 && shaders_.count(s.vertexShader)) {
    // Must precede setVertexShader, because setFvf resets the active shader to 0.
    if (s.fvf != 0 && s.fvf != state_.fvf) setFvf(s.fvf);
    setVertexShader(s.vertexShader);
  } else if (s.vertexShader == 0 && s.fvf != 0) {
    setFvf(s.fvf);
  } else if (state_.fvf != 0 || state_.vertexShader != 0) {
    // Reached when the snapshot has neither a format nor a shader that still exists. The shadow
    // and the backend are cleared together, as after deleting the active shader.
    state_.fvf = 0;
    state_.vertexShader = 0;
    doSetVertexProcessing(0, 0);
  }
  // One register at a time, so only those that differ are sent; a single call for the whole range
  // would resend all of them for one changed float.
  for (uint32_t reg = 0; reg < kVertexShaderConstantCount; ++reg)
    setVertexShaderConstant(reg, &s.constants[size_t(reg) * 4], 1);
  return Result::Ok;
}

} // namespace gfx
} // namespace host
