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
// - The same change-only rule holds for the texture, stream, index, vertex
//   format, shader, material, light and blend-count sets: the whole state is
//   one DeviceState (host/GfxState.h) that captureState() copies and
//   applyState() puts back. reset() returns all of it to the defaults (no
//   texture, no buffers, no lights, an all-zero material); the textures,
//   buffers and vertex shaders themselves survive a reset, whatever their pool.
// - Every call but create() on a device that is not created answers InvalidCall;
//   so do calls out of order (nested beginScene, present inside a scene, a draw
//   outside a scene) and draws that would read outside their buffers.
// - Textures and buffers are shared objects; the device refuses those of
//   another device. Buffers are CPU memory on both backends.
// - Drawing is of triangle lists only, from stream 0.
// - The device does not own the window; the window must outlive it.

#include "host/GfxState.h"
#include "host/GfxTypes.h"

#include <array>
#include <cstddef>   // size_t
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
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
  const Viewport& getViewport() const { return state_.viewport; }

  Result setRenderState(RenderState state, uint32_t value);
  uint32_t getRenderState(RenderState state) const;
  Result setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
  uint32_t getTextureStageState(uint32_t stage, TextureStageState state) const;

  // Sets view, projection or a world matrix (D3D layout, see Matrix).
  Result setTransform(TransformState which, const Matrix& matrix);
  // The identity for a state that is not a transform.
  const Matrix& getTransform(TransformState which) const;

  // --- Textures and buffers -------------------------------------------------
  // A w x h A8R8G8B8 texture of one level, transparent black. InvalidCall for
  // a size of 0 or above maxTextureSize() (or one the device refuses, see
  // RecordingDevice::setPowerOfTwoOnly); OutOfVideoMemory when the backend
  // has no room. SystemMem textures are CPU memory only: they can be locked
  // but not set. std::bad_alloc when the CPU copy cannot be had.
  Result createTexture(uint32_t width, uint32_t height, Pool pool, std::shared_ptr<Texture>& out);
  uint32_t maxTextureSize() const { return maxTextureSize_; }
  // Buffers of bytes (> 0) of CPU memory; usage holds Usage bits, fvf is kept
  // for the caller. Index buffers hold 16-bit indices. std::bad_alloc when the
  // memory cannot be had.
  Result createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool,
                            std::shared_ptr<VertexBuffer>& out);
  Result createIndexBuffer(uint32_t bytes, uint32_t usage, Pool pool, std::shared_ptr<IndexBuffer>& out);

  // The texture of a stage (0..7), null for none. Only stage 0 is drawn with.
  Result setTexture(uint32_t stage, std::shared_ptr<Texture> texture);
  const std::shared_ptr<Texture>& getTexture(uint32_t stage) const;
  // Stream 0 only: the vertices and the bytes from one vertex to the next,
  // which must cover the vertex format's size when drawing.
  Result setStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer> buffer, uint32_t stride);
  // baseVertex is added to every index read.
  Result setIndices(std::shared_ptr<IndexBuffer> buffer, uint32_t baseVertex);

  // --- Vertex processing ----------------------------------------------------
  // Fixed-function drawing of vertices in a flexible vertex format (see
  // vertexLayout): InvalidCall for a format the device cannot draw.
  Result setFvf(uint32_t fvf);
  // Drawing through a vertex shader made by createVertexShader.
  Result setVertexShader(uint32_t handle);
  // source is GLSL 1.20 vertex-shader text in our convention. The layer
  // declares (and the text uses) the inputs `attribute vec3 a_pos` (the
  // vertex's position), `attribute vec4 a_color` (its diffuse colour as red,
  // green, blue, alpha in 0..1) and `attribute vec2 a_uv`, read from stream 0
  // in the sprite vertex layout (position, colour, u, v: 24 bytes), and
  // `uniform vec4 c[96]` (the constants; c0..c3 conventionally the transposed
  // view x projection). The text holds no #version line and defines
  // `vec4 vs_main(out vec4 color, out vec2 uv)` returning Direct3D's clip
  // position; the layer's main maps it onto GL's depth range and pixel
  // centres. A text that does not compile gives InvalidCall and handle 0, with
  // the compiler's words on the log sink.
  Result createVertexShader(const std::string& source, uint32_t& handle);
  // InvalidCall for a handle that is not a live shader. Deleting the shader in
  // use leaves no vertex processing set until the next setFvf/setVertexShader.
  Result deleteVertexShader(uint32_t handle);
  // count registers of four floats from reg; reg + count must not pass 96.
  Result setVertexShaderConstant(uint32_t reg, const float* data, uint32_t count);

  Result setMaterial(const Material& material);
  const Material& getMaterial() const { return state_.material; }
  // Any index; InvalidCall for a light type that is not Point, Spot or
  // Directional (the light is then not stored).
  Result setLight(uint32_t index, const Light& light);
  // Switching on an index that was never set stores defaultLight() there. The
  // OpenGL backend lights with the first 8 lights switched on (by index) and
  // names any further one on the log sink.
  Result lightEnable(uint32_t index, bool enable);
  // False when no light was set at index.
  bool getLight(uint32_t index, Light& out) const;
  bool getLightEnable(uint32_t index) const;

  // Indexed vertex blending (RenderState::VertexBlend and
  // IndexedVertexBlendEnable) reads the world matrices named by the vertices'
  // bone indices. Only indices below count are read: the weight of a bone
  // index at or beyond it is skipped, so a mesh whose vertices name more
  // bones than the caller set up never picks up another mesh's matrices.
  // count is 0..256; the default 256 lets every index through.
  Result setBlendMatrixCount(uint32_t count);

  // --- Drawing ----------------------------------------------------------------
  // Triangle lists inside a scene. Indexed: primitives x 3 indices from
  // startIndex, each index (plus the base vertex) naming one of the vertices
  // minIndex .. minIndex + numVertices - 1, which must lie in stream 0. Any
  // index outside that range, a locked buffer or texture, a missing buffer or
  // vertex format, or a stride below the format's size gives InvalidCall and
  // draws nothing.
  Result drawIndexedPrimitive(uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount);
  // Non-indexed: primitives x 3 vertices from startVertex.
  Result drawPrimitive(uint32_t startVertex, uint32_t primitiveCount);

  // Draw calls the backend carried out (one glDraw* call each on OpenGL):
  // since the last present, and between the last two presents (the frame the
  // last present showed). Refused draws are not counted; a present that fails
  // still starts a new count.
  uint32_t drawCallsSincePresent() const { return drawCallsSincePresent_; }
  uint32_t drawCallsOfLastFrame() const { return drawCallsOfLastFrame_; }

  // --- State blocks -----------------------------------------------------------
  // The whole shadow; applyState sets every part that differs through the same
  // change-only path as the single calls. A shader deleted meanwhile is not
  // set again (vertex processing is then left unset).
  DeviceState captureState() const { return state_; }
  Result applyState(const DeviceState& state);
  const DeviceState& state() const { return state_; }

  // Where the device reports what it cannot do as asked (lights beyond
  // OpenGL's 8, a shader's compile errors): one line per call. Default: none.
  using LogSink = std::function<void(const std::string&)>;
  void setLogSink(LogSink sink) { logSink_ = std::move(sink); }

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

  // What a draw reads, after every check; see drawIndexedPrimitive.
  struct DrawCall {
    bool indexed = false;
    const uint8_t* vertices = nullptr;   // stream 0 at the base vertex
    uint32_t stride = 0;
    VertexLayout layout;                 // of the fvf, or the shader's inputs
    uint32_t shader = 0;                 // 0: fixed function
    uint32_t minVertex = 0;              // vertices read: minVertex ..
    uint32_t vertexCount = 0;            //   minVertex + vertexCount - 1
    const uint16_t* indices = nullptr;   // indexed: from startIndex on
    uint32_t startIndex = 0;
    uint32_t primitiveCount = 0;
  };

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

  // Makes the texture (a Texture subclass of the backend, with the given
  // device serial and id). Size and pool are checked already.
  virtual Result doCreateTexture(uint64_t id, uint32_t width, uint32_t height, Pool pool,
                                 std::shared_ptr<Texture>& out) = 0;
  // Before the base class allocates a buffer: a backend may refuse (Ok to go on).
  virtual Result doCreateBuffer(bool vertex, uint64_t id, uint32_t bytes, uint32_t usage, uint32_t fvf,
                                Pool pool) = 0;
  // The state hooks run after the shadow changed, and only on a change.
  virtual void doSetTexture(uint32_t stage, Texture* texture) = 0;
  virtual void doSetStreamSource(VertexBuffer* buffer, uint32_t stride) = 0;
  virtual void doSetIndices(IndexBuffer* buffer, uint32_t baseVertex) = 0;
  // fvf, or the shader's handle when shader is not 0.
  virtual void doSetVertexProcessing(uint32_t fvf, uint32_t shader) = 0;
  // False (with the reason in log) when the source is refused.
  virtual bool doCreateVertexShader(uint32_t handle, const std::string& source, std::string& log) = 0;
  virtual void doDeleteVertexShader(uint32_t handle) = 0;
  virtual void doSetVertexShaderConstant(uint32_t reg, uint32_t count) = 0;
  virtual void doSetMaterial(const Material& material) = 0;
  virtual void doSetLight(uint32_t index, const Light& light) = 0;
  virtual void doLightEnable(uint32_t index, bool enable) = 0;
  virtual void doSetBlendMatrixCount(uint32_t count) = 0;
  virtual Result doDraw(const DrawCall& call) = 0;

  // For backends: what the device really has.
  void setDepthStencilBits(DepthStencilBits bits) { bits_ = bits; }
  void setMaxTextureSize(uint32_t size) { maxTextureSize_ = size; }
  const Matrix& viewMatrix() const { return state_.view; }
  const Matrix& projectionMatrix() const { return state_.projection; }
  const Matrix& worldMatrixAt(uint32_t index) const { return state_.world[index]; }
  // Unique among the devices of the process; textures and buffers carry it.
  uint64_t serial() const { return serial_; }
  void logLine(const std::string& line) const;

private:
  void restoreDefaults();
  bool rectInside(int x, int y, int w, int h) const;
  bool owns(const Texture* t) const { return t && t->deviceSerial() == serial_; }
  bool owns(const Buffer* b) const { return b && b->deviceSerial() == serial_; }
  Result prepareDraw(DrawCall& call) const;
  Result countDraw(Result drawn);

  PresentParams params_;
  DepthStencilBits bits_;
  bool created_ = false;
  bool inScene_ = false;
  uint64_t serial_;
  uint64_t nextId_ = 1;
  uint32_t maxTextureSize_ = 8192;
  uint32_t nextShader_ = 1;
  std::set<uint32_t> shaders_;
  uint32_t drawCallsSincePresent_ = 0;
  uint32_t drawCallsOfLastFrame_ = 0;
  DeviceState state_;
  LogSink logSink_;
};

} // namespace gfx
} // namespace host
