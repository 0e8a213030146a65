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
  // snprintf cuts an overlong line instead of writing past the buffer. A typical result is "create
  // 640x480 windowed D24S8".
  char line[96];
  std::snprintf(line, sizeof line, "%s %ux%u %s %s", op, p.backBufferWidth, p.backBufferHeight,
                p.windowed ? "windowed" : "fullscreen",
                p.autoDepthStencil ? formatName(p.depthFormat) : "nodepth");
  return line;
}

std::string withResult(std::string line, Result r) {
  // Success adds nothing, so a log line without an arrow and an error name means the call went
  // through.
  if (r != Result::Ok) line += std::string(" -> ") + errorName(r);
  return line;
}

// Shortest text that reads back as the same float ("0", "0.5", "1").
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

// Unpadded upper-case digits, for flags and format codes: 18 gives "12". Hashes go through hash8,
// which pads to eight digits so that they line up.
std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

std::string hash8(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

std::string color(const ColorValue& c) {
  return number(c.r) + " " + number(c.g) + " " + number(c.b) + " " + number(c.a);
}

std::string vector3(const Vector3& v) { return number(v.x) + " " + number(v.y) + " " + number(v.z); }

const char* lightTypeName(uint32_t type) {
  switch (type) {
    case LightType::Point: return "Point";
    case LightType::Spot: return "Spot";
    case LightType::Directional: return "Directional";
  }
  return "Unknown";
}

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 6 & 5 is 4. Zero
// needs its own test, as it would pass the second one.
bool powerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The recording device's textures are their CPU copies alone.
class RecordingTexture final : public Texture {
public:
  RecordingTexture(uint64_t serial, uint64_t id, uint32_t w, uint32_t h, Pool pool)
      : Texture(serial, id, w, h, pool) {}
};

} // namespace

// Starts with 24 depth and 8 stencil bits; doCreate checks a requested depth format against these,
// and doClear takes its stencil mask from them.
RecordingDevice::RecordingDevice() { setDepthStencilBits({24, 8}); }

// 32-bit FNV-1a: xor in a byte, then multiply, with the product wrapping modulo 2^32. The order of
// the two steps matters, and changing either constant changes each hash in the logs. Empty input
// returns the starting value.
uint32_t RecordingDevice::hash(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

RecordingDevice::~RecordingDevice() = default;

// The loss runs in steps: Lost here, NotReset after allowReset, None after a successful doReset.
// While Lost, a reset fails; in either lost state presenting fails and clears leave the pixels
// alone.
void RecordingDevice::loseDevice() { loss_ = Loss::Lost; }

void RecordingDevice::allowReset() {
  // Only a lost device moves on; on a working one this call must not create a loss.
  if (loss_ == Loss::Lost) loss_ = Loss::NotReset;
}

// Arms one fault per operation: a second call for the same operation replaces the first and its
// remaining count. A count of 0 disarms it.
void RecordingDevice::failNext(Operation op, Result result, int times) {
  faults_[static_cast<int>(op)] = Fault{result, times};
}

// Uses up one armed failure. With none left, result is not written, so callers set it to Ok
// beforehand and can go on to their own checks. With times 2, two calls return true and the third
// returns false.
bool RecordingDevice::takeFault(Operation op, Result& result) {
  Fault& f = faults_[static_cast<int>(op)];
  if (f.times <= 0) return false;
  --f.times;
  result = f.result;
  return true;
}

uint32_t RecordingDevice::pixel(int x, int y) const {
  // The signs are tested before the casts, as a negative number would turn into a huge unsigned
  // one. After doRelease the width is 0, so any position reads as 0.
  if (x < 0 || y < 0 || uint32_t(x) >= width_ || uint32_t(y) >= height_) return 0;
  return color_[size_t(y) * width_ + uint32_t(x)];
}

void RecordingDevice::allocate(const PresentParams& p) {
  width_ = p.backBufferWidth;
  height_ = p.backBufferHeight;
  // Widened before multiplying, so the product is not computed in 32 bits. The planes are row by
  // row: pixel (x, y) lies at y * width_ + x.
  const size_t n = size_t(width_) * height_;
  // NOTE: a new back buffer has undefined contents in Direct3D; zero keeps
  // tests deterministic.
  color_.assign(n, 0);
  // Without an automatic depth buffer both planes stay empty, which also drops what an earlier
  // allocation held.
  depth_.assign(p.autoDepthStencil ? n : 0, 0.0f);
  stencil_.assign(p.autoDepthStencil ? n : 0, 0);
}

Result RecordingDevice::doCreate(Window&, const PresentParams& params) {
  Result r = Result::Ok;
  // An armed fault comes before the format check and leaves the planes unallocated.
  if (takeFault(Operation::Create, r)) {
    log(withResult(describe("create", params), r));
    return r;
  }
  if (params.autoDepthStencil && !depthFormatFits(params.depthFormat, depthStencilBits())) {
    // The log shows the refusal although this method returns Ok, and allocate is skipped because
    // the base class will release the device anyway.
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
  // The fault is taken first, so it is used up even on a lost device and its result is the one
  // reported. NotReset passes: that is the state a reset is meant to end.
  if (!takeFault(Operation::Reset, r) && loss_ == Loss::Lost) r = Result::DeviceLost;
  log(withResult(describe("reset", params), r));
  // A failed reset keeps the loss state and the old planes; only success clears the loss and
  // starts with zeroed planes.
  if (r != Result::Ok) return r;
  loss_ = Loss::None;
  allocate(params);
  return Result::Ok;
}

Result RecordingDevice::doPresent() {
  Result r = Result::Ok;
  // Unlike doReset, this fails in NotReset too: presenting works again only after a successful
  // reset.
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

// No state is kept below the base class: the drawing methods ask it for the viewport, the vertex
// format and the textures, so there is nothing to send again.
void RecordingDevice::doApplyAll() {}

void RecordingDevice::doBeginScene() { log("beginScene"); }

void RecordingDevice::doEndScene() { log("endScene"); }

void RecordingDevice::doClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  char line[80];
  // The log gets the stencil value as passed, before masking. The string from number() lives until
  // the call ends, so its c_str() is valid here.
  std::snprintf(line, sizeof line, "clear %X %08X %s %u", flags, argb, number(z).c_str(), stencil);
  log(line);
  // A lost device accepts calls and draws nothing, as Direct3D's does.
  if (loss_ != Loss::None) return;
  const Viewport& v = getViewport();
  const int stencilBits = depthStencilBits().stencil;
  // Keeps the bits the stencil buffer has, at most 8 because the plane stores bytes. With 8 bits
  // 0x1FF is stored as 0xFF; with 1 bit, 2 is stored as 0.
  const uint8_t s = uint8_t(stencil & ((1u << (stencilBits > 8 ? 8 : stencilBits)) - 1u));
  // Only the viewport's rectangle is cleared, and each flag picks its own plane, so planes without
  // their flag keep their contents.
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

// World matrices are numbered from 256, so value 259 is logged as "World 3". The matrix's contents
// do not appear in the log.
void RecordingDevice::doSetTransform(TransformState which, const Matrix&) {
  if (which == TransformState::View)
    log("transform View");
  else if (which == TransformState::Projection)
    log("transform Projection");
  else
    log("transform World " + std::to_string(static_cast<uint32_t>(which) - 256));
}

// For y = 10 and h = 4, output row 0 comes from buffer row 13 and output row 3 from row 10. Pixels
// are 3 bytes each and the top byte of the colour is dropped; bytes between 3 * w and rowBytes are
// not written.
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

// Differs from doReadBack: rows come top-down, packed w to a row without padding, and nothing is
// logged.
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

Result RecordingDevice::doCreateTexture(uint64_t id, uint32_t width, uint32_t height, Pool pool,
                                        std::shared_ptr<Texture>& out) {
  std::string line = "createTexture " + std::to_string(width) + "x" + std::to_string(height) + " " +
                     poolName(pool);
  Result r = Result::Ok;
  // An armed fault wins over the size rule. Under that rule both sides must be powers of two:
  // 256x128 passes, 300x256 is an InvalidCall. On either failure out is left untouched.
  if (!takeFault(Operation::CreateTexture, r) && powerOfTwoOnly_ && !(powerOfTwo(width) && powerOfTwo(height)))
    r = Result::InvalidCall;
  if (r != Result::Ok) {
    log(withResult(line, r));
    return r;
  }
  out = std::make_shared<RecordingTexture>(serial(), id, width, height, pool);
  log(line + " -> texture " + std::to_string(id));
  return Result::Ok;
}

Result RecordingDevice::doCreateBuffer(bool vertex, uint64_t id, uint32_t bytes, uint32_t usage, uint32_t fvf,
                                       Pool pool) {
  std::string line = std::string(vertex ? "createVertexBuffer " : "createIndexBuffer ") + std::to_string(bytes) +
                     " usage " + hex(usage);
  // Only vertex buffers have a vertex format, so index buffer lines leave the field out.
  if (vertex) line += " fvf " + hex(fvf);
  line += std::string(" ") + poolName(pool);
  Result r = Result::Ok;
  if (takeFault(vertex ? Operation::CreateVertexBuffer : Operation::CreateIndexBuffer, r)) {
    log(withResult(line, r));
    return r;
  }
  log(line + (vertex ? " -> vertexBuffer " : " -> indexBuffer ") + std::to_string(id));
  return Result::Ok;
}

void RecordingDevice::doSetTexture(uint32_t stage, Texture* texture) {
  log("setTexture " + std::to_string(stage) + (texture ? " texture " + std::to_string(texture->id()) : " none"));
}

void RecordingDevice::doSetStreamSource(VertexBuffer* buffer, uint32_t stride) {
  log("setStreamSource 0 " + (buffer ? "vertexBuffer " + std::to_string(buffer->id()) : std::string("none")) +
      " " + std::to_string(stride));
}

void RecordingDevice::doSetIndices(IndexBuffer* buffer, uint32_t baseVertex) {
  log("setIndices " + (buffer ? "indexBuffer " + std::to_string(buffer->id()) : std::string("none")) + " " +
      std::to_string(baseVertex));
}

void RecordingDevice::doSetVertexProcessing(uint32_t fvf, uint32_t shader) {
  // A shader handle of 0 means none is set, and the vertex format is logged in its place.
  log(shader ? "setVertexShader " + std::to_string(shader) : "setFvf " + hex(fvf));
}

bool RecordingDevice::doCreateVertexShader(uint32_t handle, const std::string& source, std::string& message) {
  Result r = Result::Ok;
  if (takeFault(Operation::CreateVertexShader, r)) {
    // The armed fault comes before the source check, so even a source that has vs_main is refused,
    // and message tells the two refusals apart.
    message = "refused by the test";
  } else if (source.find("vs_main") == std::string::npos) {
    r = Result::InvalidCall;
    message = "no vs_main";
  }
  // The caller gets only a bool and the message, and the log names InvalidCall for both refusals,
  // whatever result the fault was armed with.
  log(r == Result::Ok ? "createVertexShader -> " + std::to_string(handle)
                      : std::string("createVertexShader -> ") + errorName(Result::InvalidCall));
  return r == Result::Ok;
}

void RecordingDevice::doDeleteVertexShader(uint32_t handle) { log("deleteVertexShader " + std::to_string(handle)); }

void RecordingDevice::doSetVertexShaderConstant(uint32_t reg, uint32_t count) {
  log("setVertexShaderConstant " + std::to_string(reg) + " " + std::to_string(count));
}

void RecordingDevice::doSetMaterial(const Material& m) {
  log("setMaterial diffuse " + color(m.diffuse) + " ambient " + color(m.ambient) + " specular " +
      color(m.specular) + " emissive " + color(m.emissive) + " power " + number(m.power));
}

// Fields are logged whatever the light's type, so a Point light's line also shows a direction and
// both angles.
void RecordingDevice::doSetLight(uint32_t index, const Light& l) {
  log("setLight " + std::to_string(index) + " " + lightTypeName(l.type) + " diffuse " + color(l.diffuse) +
      " specular " + color(l.specular) + " ambient " + color(l.ambient) + " position " + vector3(l.position) +
      " direction " + vector3(l.direction) + " range " + number(l.range) + " falloff " + number(l.falloff) +
      " attenuation " + number(l.attenuation0) + " " + number(l.attenuation1) + " " + number(l.attenuation2) +
      " theta " + number(l.theta) + " phi " + number(l.phi));
}

void RecordingDevice::doLightEnable(uint32_t index, bool enable) {
  log("lightEnable " + std::to_string(index) + (enable ? " 1" : " 0"));
}

void RecordingDevice::doSetBlendMatrixCount(uint32_t count) { log("blendMatrixCount " + std::to_string(count)); }

// Nothing is rasterised: a draw leaves the colour, depth and stencil planes as they are, and tests
// see it through its log line alone.
Result RecordingDevice::doDraw(const DrawCall& call) {
  std::string line;
  if (call.indexed)
    line = "drawIndexedPrimitive " + std::to_string(call.minVertex) + " " + std::to_string(call.vertexCount) + " " +
           std::to_string(call.startIndex) + " " + std::to_string(call.primitiveCount);
  else
    line = "drawPrimitive " + std::to_string(call.minVertex) + " " + std::to_string(call.primitiveCount);
  line += call.shader ? " shader " + std::to_string(call.shader) : " fvf " + hex(state().fvf);
  // The bytes the draw may read: from the first vertex's start to the last
  // vertex's end.
  const size_t vertexBytes = size_t(call.vertexCount - 1) * call.stride + call.layout.size;
  line += " vertices " + hash8(hash(call.vertices + size_t(call.minVertex) * call.stride, vertexBytes));
  // Three 2-byte indices per primitive, so two triangles hash 12 bytes.
  if (call.indexed) line += " indices " + hash8(hash(call.indices, size_t(call.primitiveCount) * 3 * 2));
  // Only stage 0's texture is logged. Its pixels are hashed at 4 bytes each on every draw, so a
  // changed picture shows in the log even under the same id.
  const Texture* texture = state().textures[0].get();
  if (texture)
    line += " texture " + std::to_string(texture->id()) + " " +
            hash8(hash(texture->pixels(), size_t(texture->width()) * texture->height() * 4));
  else
    line += " texture none";
  log(line);
  return Result::Ok;
}

} // namespace gfx
} // namespace host
