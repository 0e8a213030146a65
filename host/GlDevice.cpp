// The OpenGL 2.1 device: the shadow's states mapped onto fixed-function GL,
// clears with forced write masks, read-back, textures, client-array draws,
// lights, CPU vertex blending and GLSL vertex shaders; see GlDevice.h.
#include "host/GlDevice.h"

#include "host/DisplayLoss.h"
#include "host/VertexBlend.h"
#include "host/Window.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>   // entry-point types of GL 1.2 to 2.0

#include <cmath>     // fabs
#include <cstdio>    // sscanf
#include <cstring>
#include <map>
#include <type_traits>   // remove_reference_t

namespace host {
namespace gfx {
namespace {

// What textures share with their device: whether its context still exists,
// and which texture object is bound (uploads bind too).
struct GlShared {
  bool alive = true;
  GLuint boundTexture = 0;
};

// Entry points beyond GL 1.1, looked up at create since libGL need not export
// them.
struct GlFunctions {
  PFNGLBLENDEQUATIONPROC blendEquation = nullptr;
  PFNGLDRAWRANGEELEMENTSPROC drawRangeElements = nullptr;
  PFNGLCREATESHADERPROC createShader = nullptr;
  PFNGLSHADERSOURCEPROC shaderSource = nullptr;
  PFNGLCOMPILESHADERPROC compileShader = nullptr;
  PFNGLGETSHADERIVPROC getShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC deleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC createProgram = nullptr;
  PFNGLATTACHSHADERPROC attachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC linkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
  PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC useProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
  PFNGLUNIFORM4FVPROC uniform4fv = nullptr;
  PFNGLUNIFORM2FPROC uniform2f = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray = nullptr;

  bool load() {
    bool ok = true;
    auto get = [&ok](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      ok = ok && fn != nullptr;
    };
    get(blendEquation, "glBlendEquation");
    get(drawRangeElements, "glDrawRangeElements");
    get(createShader, "glCreateShader");
    get(shaderSource, "glShaderSource");
    get(compileShader, "glCompileShader");
    get(getShaderiv, "glGetShaderiv");
    get(getShaderInfoLog, "glGetShaderInfoLog");
    get(deleteShader, "glDeleteShader");
    get(createProgram, "glCreateProgram");
    get(attachShader, "glAttachShader");
    get(bindAttribLocation, "glBindAttribLocation");
    get(linkProgram, "glLinkProgram");
    get(getProgramiv, "glGetProgramiv");
    get(getProgramInfoLog, "glGetProgramInfoLog");
    get(deleteProgram, "glDeleteProgram");
    get(useProgram, "glUseProgram");
    get(getUniformLocation, "glGetUniformLocation");
    get(uniform4fv, "glUniform4fv");
    get(uniform2f, "glUniform2f");
    get(vertexAttribPointer, "glVertexAttribPointer");
    get(enableVertexAttribArray, "glEnableVertexAttribArray");
    get(disableVertexAttribArray, "glDisableVertexAttribArray");
    return ok;
  }
};

// A texture with its GL object (none for SystemMem) and the sampler values
// last put on that object.
class GlTexture final : public Texture {
public:
  GlTexture(uint64_t serial, uint64_t id, uint32_t w, uint32_t h, Pool pool, std::shared_ptr<GlShared> shared)
      : Texture(serial, id, w, h, pool), shared_(std::move(shared)) {}

  ~GlTexture() override {
    if (name_ == 0 || !shared_->alive) return;
    if (shared_->boundTexture == name_) shared_->boundTexture = 0;
    glDeleteTextures(1, &name_);
  }

  // Makes the GL object from the (zeroed) CPU copy.
  Result make() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
      // errors of earlier calls, which are not this texture's
    }
    glGenTextures(1, &name_);
    bind();
    // One level only: without this a texture with no mipmaps is incomplete
    // for some drivers.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT_);
    setUnpacking();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width()), GLsizei(height()), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels());
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return Result::Ok;
    return error == GL_OUT_OF_MEMORY ? Result::OutOfVideoMemory : Result::DriverInternalError;
  }

  void bind() {
    if (shared_->boundTexture == name_) return;
    glBindTexture(GL_TEXTURE_2D, name_);
    shared_->boundTexture = name_;
  }

  // The texture must be bound.
  void applySampler(GLint mag, GLint min, GLint wrapS, GLint wrapT) {
    if (mag != mag_) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_ = mag);
    if (min != min_) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_ = min);
    if (wrapS != wrapS_) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS_ = wrapS);
    if (wrapT != wrapT_) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT_ = wrapT);
  }

protected:
  void contentChanged() override {
    if (name_ == 0 || !shared_->alive) return;
    bind();
    setUnpacking();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width()), GLsizei(height()), GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, pixels());
  }

private:
  static void setUnpacking() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  }

  std::shared_ptr<GlShared> shared_;
  GLuint name_ = 0;
  // Direct3D's sampler defaults: point filtering, wrapping.
  GLint mag_ = GL_NEAREST;
  GLint min_ = GL_NEAREST;
  GLint wrapS_ = GL_REPEAT;
  GLint wrapT_ = GL_REPEAT;
};

// A linked vertex shader and where its uniforms are.
struct GlProgram {
  GLuint program = 0;
  GLint constants = -1;
  GLint pixel = -1;
  uint64_t constantsVersion = 0;   // of the constants last sent
  float pixelX = 0.0f;             // of the offset last sent
  float pixelY = 0.0f;
};

// Generic attribute locations of the shader inputs (the D3D8 declaration's
// input registers).
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 5;
constexpr GLuint kUvAttribute = 7;

} // namespace

struct GlDevice::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int surfaceWidth = 0;    // the window's drawable, in pixels
  int surfaceHeight = 0;
  GlFunctions gl;
  std::shared_ptr<GlShared> shared = std::make_shared<GlShared>();
  bool bgraArrays = false;     // GL_ARB/EXT_vertex_array_bgra
  bool forceSwizzle = false;
  GLint maxLights = 8;

  // What draws put on GL lazily, and whether it is stale.
  bool textureEnabled = false;
  bool combinerDirty = true;
  bool materialDirty = true;
  bool lightsDirty = true;
  std::vector<uint32_t> ignoredLights;   // as last named on the log
  uint64_t constantsVersion = 1;
  std::map<uint32_t, GlProgram> programs;

  // Scratch arrays of draws: swizzled colours, blended positions and normals,
  // rebased indices.
  std::vector<uint8_t> colours;
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<uint16_t> indices;

  void readSurfaceSize() { SDL_GL_GetDrawableSize(window, &surfaceWidth, &surfaceHeight); }
};

namespace {

GLenum glBlend(uint32_t v) {
  switch (v) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum glCompare(uint32_t v) {
  switch (v) {
    case Cmp::Never: return GL_NEVER;
    case Cmp::Less: return GL_LESS;
    case Cmp::Equal: return GL_EQUAL;
    case Cmp::LessEqual: return GL_LEQUAL;
    case Cmp::Greater: return GL_GREATER;
    case Cmp::NotEqual: return GL_NOTEQUAL;
    case Cmp::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum glStencilOperation(uint32_t v) {
  switch (v) {
    case StencilOp::Zero: return GL_ZERO;
    case StencilOp::Replace: return GL_REPLACE;
    case StencilOp::IncrSat: return GL_INCR;
    case StencilOp::DecrSat: return GL_DECR;
    case StencilOp::Invert: return GL_INVERT;
    case StencilOp::Incr: return GL_INCR_WRAP;
    case StencilOp::Decr: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum glBlendEquationMode(uint32_t v) {
  switch (v) {
    case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOperation::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min: return GL_MIN;
    case BlendOperation::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum glPolygon(uint32_t v) {
  switch (v) {
    case Fill::Point: return GL_POINT;
    case Fill::Wireframe: return GL_LINE;
    default: return GL_FILL;
  }
}

void setEnabled(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

void argbToFloats(uint32_t argb, GLfloat out[4]) {
  out[0] = GLfloat((argb >> 16) & 0xFF) / 255.0f;
  out[1] = GLfloat((argb >> 8) & 0xFF) / 255.0f;
  out[2] = GLfloat(argb & 0xFF) / 255.0f;
  out[3] = GLfloat(argb >> 24) / 255.0f;
}

bool versionAtLeast(const char* version, int major, int minor) {
  int a = 0, b = 0;
  if (!version || std::sscanf(version, "%d.%d", &a, &b) != 2) return false;
  return a > major || (a == major && b >= minor);
}

GLint glFilter(uint32_t v) {
  // Anisotropic filtering with Direct3D's default MAXANISOTROPY of 1 is linear.
  return v == TextureFilter::Linear || v == TextureFilter::Anisotropic ? GL_LINEAR : GL_NEAREST;
}

GLint glWrap(uint32_t v) {
  switch (v) {
    case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border: return GL_CLAMP_TO_BORDER;   // border colour 0, as D3D's default
    default: return GL_REPEAT;
  }
}

// A stage argument (TextureArg, with D3DTA's complement 0x10 and alpha
// replicate 0x20 modifiers) as a GL_COMBINE source and operand.
void combineArgument(uint32_t arg, bool alpha, GLint& source, GLint& operand) {
  switch (arg & 0xF) {
    case TextureArg::Texture: source = GL_TEXTURE; break;
    case TextureArg::Current: source = GL_PREVIOUS; break;
    case TextureArg::TFactor: source = GL_CONSTANT; break;
    default: source = GL_PRIMARY_COLOR; break;   // diffuse; specular approximated by it
  }
  const bool complement = (arg & 0x10) != 0;
  if (alpha || (arg & 0x20))
    operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One half (colour or alpha) of stage 0's combiner.
void applyCombiner(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum source0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB;
  const GLenum source1 = alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB;
  const GLenum operand0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
  const GLenum operand1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
  GLint source = 0, operand = 0;
  switch (op) {
    case TextureOp::SelectArg1:
    case TextureOp::SelectArg2:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      combineArgument(op == TextureOp::SelectArg1 ? arg1 : arg2, alpha, source, operand);
      glTexEnvi(GL_TEXTURE_ENV, source0, source);
      glTexEnvi(GL_TEXTURE_ENV, operand0, operand);
      break;
    case TextureOp::Disable:
      // Only the alpha half can get here (a disabled colour op disables the
      // stage): the alpha passes through.
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      glTexEnvi(GL_TEXTURE_ENV, source0, GL_PRIMARY_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, operand0, alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
      break;
    default:   // Modulate, and operations the layer does not know
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
      combineArgument(arg1, alpha, source, operand);
      glTexEnvi(GL_TEXTURE_ENV, source0, source);
      glTexEnvi(GL_TEXTURE_ENV, operand0, operand);
      combineArgument(arg2, alpha, source, operand);
      glTexEnvi(GL_TEXTURE_ENV, source1, source);
      glTexEnvi(GL_TEXTURE_ENV, operand1, operand);
      break;
  }
}

void colorToFloats(const ColorValue& c, GLfloat out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Puts a Direct3D light on GL light slot `slot`; the modelview must hold the
// view matrix, so positions and directions given in world space end up in eye
// space as D3D's do.
void applyLight(GLenum slot, const Light& l) {
  GLfloat v[4];
  colorToFloats(l.ambient, v);
  glLightfv(slot, GL_AMBIENT, v);
  colorToFloats(l.diffuse, v);
  glLightfv(slot, GL_DIFFUSE, v);
  colorToFloats(l.specular, v);
  glLightfv(slot, GL_SPECULAR, v);
  if (l.type == LightType::Directional) {
    // GL names the direction towards the light.
    const GLfloat position[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
    glLightfv(slot, GL_POSITION, position);
    glLightf(slot, GL_SPOT_CUTOFF, 180.0f);
    glLightf(slot, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(slot, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(slot, GL_QUADRATIC_ATTENUATION, 0.0f);
    return;
  }
  const GLfloat position[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
  glLightfv(slot, GL_POSITION, position);
  float a0 = l.attenuation0, a1 = l.attenuation1, a2 = l.attenuation2;
  // NOTE: all-zero attenuation divides by zero in both APIs; treat it as none.
  if (a0 == 0.0f && a1 == 0.0f && a2 == 0.0f) a0 = 1.0f;
  glLightf(slot, GL_CONSTANT_ATTENUATION, a0);
  glLightf(slot, GL_LINEAR_ATTENUATION, a1);
  glLightf(slot, GL_QUADRATIC_ATTENUATION, a2);
  if (l.type == LightType::Spot) {
    const GLfloat direction[3] = {l.direction.x, l.direction.y, l.direction.z};
    glLightfv(slot, GL_SPOT_DIRECTION, direction);
    // Phi is D3D's whole outer cone; GL's cut-off is the half angle (0..90).
    glLightf(slot, GL_SPOT_CUTOFF, clampf(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f));
    glLightf(slot, GL_SPOT_EXPONENT, clampf(l.falloff, 0.0f, 128.0f));
  } else {
    glLightf(slot, GL_SPOT_CUTOFF, 180.0f);
    glLightf(slot, GL_SPOT_EXPONENT, 0.0f);
  }
}

// Copies the colours (0xAARRGGBB at `colours`, stride bytes apart) of
// vertices first .. first + count - 1 as red, green, blue, alpha bytes into
// out, at the same vertex positions, so the draw's indices serve unchanged.
void swizzleColours(const uint8_t* colours, uint32_t stride, uint32_t first, uint32_t count,
                    std::vector<uint8_t>& out) {
  out.resize((size_t(first) + count) * 4);
  for (size_t i = first; i < size_t(first) + count; ++i) {
    uint32_t c;
    std::memcpy(&c, colours + i * stride, sizeof c);
    out[4 * i + 0] = uint8_t(c >> 16);
    out[4 * i + 1] = uint8_t(c >> 8);
    out[4 * i + 2] = uint8_t(c);
    out[4 * i + 3] = uint8_t(c >> 24);
  }
}

} // namespace

GlDevice::GlDevice() : s_(new State) {}

GlDevice::~GlDevice() {
  s_->shared->alive = false;
  if (!s_->context) return;
  for (auto& entry : s_->programs) s_->gl.deleteProgram(entry.second.program);
  SDL_GL_DeleteContext(s_->context);
}

void GlDevice::forceColourSwizzle(bool on) { s_->forceSwizzle = on; }

bool GlDevice::bgraVertexArrays() const { return s_->bgraArrays && !s_->forceSwizzle; }

Matrix GlDevice::adjustProjection(const Matrix& p, uint32_t viewportWidth, uint32_t viewportHeight) {
  Matrix zfix = Matrix::identity();   // z' = 2z - w
  zfix.m[2][2] = 2.0f;
  zfix.m[3][2] = -1.0f;
  Matrix halfPixel = Matrix::identity();   // +0.5 px right and down, in clip units
  halfPixel.m[3][0] = viewportWidth ? 1.0f / float(viewportWidth) : 0.0f;
  halfPixel.m[3][1] = viewportHeight ? -1.0f / float(viewportHeight) : 0.0f;
  return p * zfix * halfPixel;
}

std::string GlDevice::description() const {
  if (!s_->context) return {};
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  return text(GL_VENDOR) + " / " + text(GL_RENDERER) + " / " + text(GL_VERSION);
}

namespace {

// A context that cannot be made on a window another program destroyed is no
// driver's fault: the program ends as for any lost window (it does not come
// back from that). Else it is the driver's.
Result failedForWindowOrDriver() {
  endIfGameWindowGone();
  return Result::DriverInternalError;
}

} // namespace

Result GlDevice::doCreate(Window& window, const PresentParams&) {
  auto* w = static_cast<SDL_Window*>(window.nativeHandle());
  if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) return Result::InvalidCall;
  SDL_GLContext context = SDL_GL_CreateContext(w);
  if (!context) return failedForWindowOrDriver();
  if (SDL_GL_MakeCurrent(w, context) != 0 ||
      !versionAtLeast(reinterpret_cast<const char*>(glGetString(GL_VERSION)), 2, 1)) {
    SDL_GL_DeleteContext(context);
    return failedForWindowOrDriver();
  }
  if (!s_->gl.load()) {
    SDL_GL_DeleteContext(context);
    return Result::DriverInternalError;
  }
  s_->window = w;
  s_->context = context;
  // Immediate presentation in both modes; a driver that cannot is left as it is.
  SDL_GL_SetSwapInterval(0);
  GLint depth = 0, stencil = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  setDepthStencilBits({depth, stencil});
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  // Direct3D's LOCALVIEWER default; its specular light is added after texturing.
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  // A world matrix that scales a mesh (a control's scale) scales its normals
  // too, shortened by the inverse transpose, lengthened by CPU skinning: lit
  // with those, the mesh loses its diffuse light or burns white. Normals are
  // lit at unit length whatever the matrices.
  glEnable(GL_NORMALIZE);
  glDisable(GL_SCISSOR_TEST);
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  if (maxTexture > 0) setMaxTextureSize(uint32_t(maxTexture) < 8192u ? uint32_t(maxTexture) : 8192u);
  glGetIntegerv(GL_MAX_LIGHTS, &s_->maxLights);
  if (s_->maxLights > 8) s_->maxLights = 8;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  s_->bgraArrays = extensions && (std::strstr(extensions, "GL_ARB_vertex_array_bgra") ||
                                  std::strstr(extensions, "GL_EXT_vertex_array_bgra"));
  s_->readSurfaceSize();
  return Result::Ok;
}

void GlDevice::doRelease() {
  if (s_->context) SDL_GL_DeleteContext(s_->context);
  s_->context = nullptr;
  s_->window = nullptr;
}

Result GlDevice::doReset(const PresentParams&) {
  if (SDL_GL_MakeCurrent(s_->window, s_->context) != 0) return Result::DriverInternalError;
  // NOTE: some GL drivers (Mesa's software one among them) take a new window
  // size only at the next buffer swap; swap a black frame so that the new size
  // holds from the first frame drawn after the reset.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(~0u);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(s_->window);
  s_->readSurfaceSize();
  return Result::Ok;
}

Result GlDevice::doPresent() {
  SDL_GL_SwapWindow(s_->window);
  return Result::Ok;
}

Result GlDevice::doTestCooperativeLevel() { return Result::Ok; }

void GlDevice::doApplyAll() {
  for (uint32_t i = 0; i < kRenderStateCount; ++i) {
    const RenderState state = static_cast<RenderState>(i);
    doSetRenderState(state, getRenderState(state));
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_NORMALIZE);
  doSetViewport(getViewport());   // also loads the projection
  doSetTransform(TransformState::View, viewMatrix());
  // The rest of the state is put on GL by the next draw.
  for (GLint i = 0; i < s_->maxLights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  s_->gl.useProgram(0);
  s_->textureEnabled = false;
  s_->combinerDirty = true;
  s_->materialDirty = true;
  s_->lightsDirty = true;
  s_->ignoredLights.clear();
  ++s_->constantsVersion;   // the shadow's constants are zero again
}

void GlDevice::doBeginScene() {}

void GlDevice::doEndScene() {}

void GlDevice::doClear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  GLbitfield bits = 0;
  if (flags & ClearTarget) {
    GLfloat c[4];
    argbToFloats(argb, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & ClearZBuffer) {
    glClearDepth(z);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & ClearStencil) {
    glClearStencil(GLint(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Direct3D clears the viewport whatever the write states say.
  const Viewport& v = getViewport();
  glEnable(GL_SCISSOR_TEST);
  glScissor(GLint(v.x), s_->surfaceHeight - GLint(v.y + v.height), GLsizei(v.width), GLsizei(v.height));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(~0u);
  glClear(bits);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(getRenderState(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  glStencilMask(getRenderState(RenderState::StencilWriteMask));
}

void GlDevice::doSetViewport(const Viewport& v) {
  glViewport(GLint(v.x), s_->surfaceHeight - GLint(v.y + v.height), GLsizei(v.width), GLsizei(v.height));
  glDepthRange(v.minZ, v.maxZ);
  // The half-pixel offset depends on the viewport's size.
  doSetTransform(TransformState::Projection, projectionMatrix());
}

void GlDevice::doSetRenderState(RenderState state, uint32_t value) {
  switch (state) {
    case RenderState::ZEnable: setEnabled(GL_DEPTH_TEST, value != ZBuffer::False); break;
    case RenderState::FillMode: glPolygonMode(GL_FRONT_AND_BACK, glPolygon(value)); break;
    case RenderState::ZWriteEnable: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case RenderState::AlphaTestEnable: setEnabled(GL_ALPHA_TEST, value != 0); break;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
      glBlendFunc(glBlend(getRenderState(RenderState::SrcBlend)),
                  glBlend(getRenderState(RenderState::DestBlend)));
      break;
    case RenderState::CullMode:
      // Both APIs name the winding as seen on screen: CCW culls the triangles
      // that turn counter-clockwise there, which GL calls back faces once
      // clockwise ones are its front faces.
      if (value == Cull::CW || value == Cull::CCW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(value == Cull::CCW ? GL_CW : GL_CCW);
        glCullFace(GL_BACK);
      } else {
        glDisable(GL_CULL_FACE);
      }
      break;
    case RenderState::ZFunc: glDepthFunc(glCompare(value)); break;
    case RenderState::AlphaRef:
    case RenderState::AlphaFunc:
      glAlphaFunc(glCompare(getRenderState(RenderState::AlphaFunc)),
                  GLfloat(getRenderState(RenderState::AlphaRef) & 0xFF) / 255.0f);
      break;
    case RenderState::DitherEnable: setEnabled(GL_DITHER, value != 0); break;
    case RenderState::AlphaBlendEnable: setEnabled(GL_BLEND, value != 0); break;
    case RenderState::StencilEnable: setEnabled(GL_STENCIL_TEST, value != 0); break;
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
      glStencilOp(glStencilOperation(getRenderState(RenderState::StencilFail)),
                  glStencilOperation(getRenderState(RenderState::StencilZFail)),
                  glStencilOperation(getRenderState(RenderState::StencilPass)));
      break;
    case RenderState::StencilFunc:
    case RenderState::StencilRef:
    case RenderState::StencilMask:
      glStencilFunc(glCompare(getRenderState(RenderState::StencilFunc)),
                    GLint(getRenderState(RenderState::StencilRef)),
                    getRenderState(RenderState::StencilMask));
      break;
    case RenderState::StencilWriteMask: glStencilMask(value); break;
    case RenderState::Lighting: setEnabled(GL_LIGHTING, value != 0); break;
    case RenderState::Ambient: {
      GLfloat c[4];
      argbToFloats(value, c);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
      break;
    }
    case RenderState::BlendOp: s_->gl.blendEquation(glBlendEquationMode(value)); break;
    // SpecularEnable decides the material's specular colour sent to GL.
    case RenderState::SpecularEnable: s_->materialDirty = true; break;
    // NOTE: kept in the shadow only: vertex blending is done on the CPU at
    // draw time, since fixed-function GL 2.1 has no indexed blending.
    case RenderState::VertexBlend:
    case RenderState::IndexedVertexBlendEnable:
    case RenderState::Count:
      break;
  }
}

void GlDevice::doSetTextureStageState(uint32_t stage, TextureStageState, uint32_t) {
  // NOTE: Direct3D keeps sampler and combiner state per stage, GL per texture
  // object and texture unit; the shadow's values are applied to the bound
  // texture when something is drawn. Only stage 0 is drawn with.
  if (stage == 0) s_->combinerDirty = true;
}

void GlDevice::doSetTransform(TransformState which, const Matrix& matrix) {
  if (which == TransformState::Projection) {
    const Viewport& v = getViewport();
    const Matrix p = adjustProjection(matrix, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    // NOTE: a row-major D3D matrix for row vectors, read by GL as column-major
    // for column vectors, is the same transform: it loads unchanged.
    glLoadMatrixf(&p.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
  } else if (which == TransformState::View || which == TransformState::World) {
    const Matrix modelView = worldMatrixAt(0) * viewMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelView.m[0][0]);
    // Lights are placed in world space through the view matrix.
    if (which == TransformState::View) s_->lightsDirty = true;
  }
  // The other world matrices serve vertex blending, done on the CPU at draw time.
}

Result GlDevice::doReadBack(int x, int y, int w, int h, uint32_t, uint8_t* out) {
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);   // rows padded to 4 bytes, as a DIB's
  // GL's rows run bottom-up already, as the bitmap's do.
  glReadPixels(x, s_->surfaceHeight - y - h, w, h, GL_BGR, GL_UNSIGNED_BYTE, out);
  return glGetError() == GL_NO_ERROR ? Result::Ok : Result::DriverInternalError;
}

Result GlDevice::doReadDepthStencil(int x, int y, int w, int h, float* depth, uint8_t* stencil) {
  std::vector<float> depthRows(size_t(w) * h);
  std::vector<uint8_t> stencilRows(size_t(w) * h);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const GLint glY = s_->surfaceHeight - y - h;
  glReadPixels(x, glY, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depthRows.data());
  glReadPixels(x, glY, w, h, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencilRows.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (int r = 0; r < h; ++r) {   // bottom-up to top-down
    const size_t from = size_t(h - 1 - r) * w;
    std::memcpy(depth + size_t(r) * w, &depthRows[from], sizeof(float) * size_t(w));
    std::memcpy(stencil + size_t(r) * w, &stencilRows[from], size_t(w));
  }
  return glGetError() == GL_NO_ERROR ? Result::Ok : Result::DriverInternalError;
}

Result GlDevice::doCreateTexture(uint64_t id, uint32_t width, uint32_t height, Pool pool,
                                 std::shared_ptr<Texture>& out) {
  auto texture = std::make_shared<GlTexture>(serial(), id, width, height, pool, s_->shared);
  if (pool != Pool::SystemMem) {
    const Result r = texture->make();
    if (r != Result::Ok) return r;
  }
  out = std::move(texture);
  return Result::Ok;
}

Result GlDevice::doCreateBuffer(bool, uint64_t, uint32_t, uint32_t, uint32_t, Pool) { return Result::Ok; }

// Streams, indices and the vertex format are read from the shadow by each draw.
void GlDevice::doSetTexture(uint32_t, Texture*) {}
void GlDevice::doSetStreamSource(VertexBuffer*, uint32_t) {}
void GlDevice::doSetIndices(IndexBuffer*, uint32_t) {}
void GlDevice::doSetVertexProcessing(uint32_t, uint32_t) {}
void GlDevice::doSetBlendMatrixCount(uint32_t) {}

bool GlDevice::doCreateVertexShader(uint32_t handle, const std::string& source, std::string& log) {
  const GlFunctions& gl = s_->gl;
  // The layer's half: the inputs, the constants, and a main that turns
  // Direct3D's clip position into GL's (the same Zfix and half-pixel offset as
  // adjustProjection) and hands colour and texture coordinates on.
  static const char* const kHead =
      "#version 120\n"
      "attribute vec3 a_pos;\n"
      "attribute vec4 a_color;\n"
      "attribute vec2 a_uv;\n"
      "uniform vec4 c[96];\n"
      "uniform vec2 qm_pixel;\n"
      "#line 1\n";
  static const char* const kTail =
      "\nvoid main() {\n"
      "  vec4 color = vec4(1.0);\n"
      "  vec2 uv = vec2(0.0);\n"
      "  vec4 p = vs_main(color, uv);\n"
      "  p.z = 2.0 * p.z - p.w;\n"
      "  p.xy += qm_pixel * p.w;\n"
      "  gl_Position = p;\n"
      "  gl_FrontColor = color;\n"
      "  gl_BackColor = color;\n"
      "  gl_TexCoord[0] = vec4(uv, 0.0, 1.0);\n"
      "}\n";
  const std::string text = std::string(kHead) + source + kTail;
  const GLchar* texts[1] = {text.c_str()};
  const GLint lengths[1] = {GLint(text.size())};

  GLuint shader = gl.createShader(GL_VERTEX_SHADER);
  gl.shaderSource(shader, 1, texts, lengths);
  gl.compileShader(shader);
  GLint ok = GL_FALSE, length = 0;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(size_t(length > 1 ? length : 1), '\0');
    gl.getShaderInfoLog(shader, GLsizei(text.size()), nullptr, &text[0]);
    log = text.c_str();
    gl.deleteShader(shader);
    return false;
  }
  GLuint program = gl.createProgram();
  gl.attachShader(program, shader);
  gl.bindAttribLocation(program, kPositionAttribute, "a_pos");
  gl.bindAttribLocation(program, kColorAttribute, "a_color");
  gl.bindAttribLocation(program, kUvAttribute, "a_uv");
  gl.linkProgram(program);
  gl.deleteShader(shader);   // the program keeps it while it lives
  gl.getProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(size_t(length > 1 ? length : 1), '\0');
    gl.getProgramInfoLog(program, GLsizei(text.size()), nullptr, &text[0]);
    log = text.c_str();
    gl.deleteProgram(program);
    return false;
  }
  GlProgram p;
  p.program = program;
  p.constants = gl.getUniformLocation(program, "c");
  p.pixel = gl.getUniformLocation(program, "qm_pixel");
  s_->programs[handle] = p;
  return true;
}

void GlDevice::doDeleteVertexShader(uint32_t handle) {
  auto it = s_->programs.find(handle);
  if (it == s_->programs.end()) return;
  s_->gl.deleteProgram(it->second.program);
  s_->programs.erase(it);
}

void GlDevice::doSetVertexShaderConstant(uint32_t, uint32_t) { ++s_->constantsVersion; }

void GlDevice::doSetMaterial(const Material&) { s_->materialDirty = true; }

void GlDevice::doSetLight(uint32_t, const Light&) { s_->lightsDirty = true; }

void GlDevice::doLightEnable(uint32_t, bool) { s_->lightsDirty = true; }

Result GlDevice::doDraw(const DrawCall& call) {
  const DeviceState& st = state();
  const GlFunctions& gl = s_->gl;

  // Texture stage 0: the texture, its sampler state and the combiner.
  auto* texture = static_cast<GlTexture*>(st.textures[0].get());
  const auto& stage = st.stageStates[0];
  auto stageState = [&stage](TextureStageState t) { return stage[static_cast<uint32_t>(t)]; };
  const bool texturing = texture && stageState(TextureStageState::ColorOp) != TextureOp::Disable;
  if (texturing != s_->textureEnabled) {
    setEnabled(GL_TEXTURE_2D, texturing);
    s_->textureEnabled = texturing;
  }
  if (texturing) {
    texture->bind();
    texture->applySampler(glFilter(stageState(TextureStageState::MagFilter)),
                          glFilter(stageState(TextureStageState::MinFilter)),
                          glWrap(stageState(TextureStageState::AddressU)),
                          glWrap(stageState(TextureStageState::AddressV)));
    if (s_->combinerDirty) {
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      applyCombiner(false, stageState(TextureStageState::ColorOp), stageState(TextureStageState::ColorArg1),
                    stageState(TextureStageState::ColorArg2));
      applyCombiner(true, stageState(TextureStageState::AlphaOp), stageState(TextureStageState::AlphaArg1),
                    stageState(TextureStageState::AlphaArg2));
      s_->combinerDirty = false;
    }
  }

  // Material and lights, only while lighting is on.
  const bool lighting = getRenderState(RenderState::Lighting) != 0 && call.shader == 0;
  if (lighting && s_->materialDirty) {
    const Material& m = st.material;
    GLfloat v[4];
    colorToFloats(m.ambient, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, v);
    colorToFloats(m.diffuse, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, v);
    colorToFloats(m.emissive, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, v);
    // Without SpecularEnable Direct3D adds no specular light at all.
    const ColorValue none;
    colorToFloats(getRenderState(RenderState::SpecularEnable) ? m.specular : none, v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, v);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, clampf(m.power, 0.0f, 128.0f));
    s_->materialDirty = false;
  }
  if (lighting && s_->lightsDirty) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&viewMatrix().m[0][0]);
    GLint slot = 0;
    std::vector<uint32_t> ignored;
    for (const auto& entry : st.lights) {
      if (!entry.second.enabled) continue;
      if (slot >= s_->maxLights) {
        ignored.push_back(entry.first);
        continue;
      }
      applyLight(GLenum(GL_LIGHT0 + slot), entry.second.light);
      glEnable(GLenum(GL_LIGHT0 + slot));
      ++slot;
    }
    for (; slot < s_->maxLights; ++slot) glDisable(GLenum(GL_LIGHT0 + slot));
    const Matrix modelView = worldMatrixAt(0) * viewMatrix();
    glLoadMatrixf(&modelView.m[0][0]);
    if (ignored != s_->ignoredLights) {
      for (uint32_t index : ignored)
        logLine("Light " + std::to_string(index) + " is not drawn: OpenGL lights at most " +
                std::to_string(s_->maxLights) + " at once");
      s_->ignoredLights = ignored;
    }
    s_->lightsDirty = false;
  }

  const VertexLayout& layout = call.layout;
  const uint32_t stride = call.stride;
  const uint8_t* vertices = call.vertices;
  const uint16_t* indices = call.indices;
  uint32_t first = call.minVertex;   // the first vertex that GL's arrays start with
  const bool swizzle = !s_->bgraArrays || s_->forceSwizzle;
  const GLsizei indexCount = GLsizei(call.primitiveCount * 3);

  // Colours as GL can read them: the vertices' own BGRA bytes, or a swizzled
  // copy.
  const uint8_t* colours = nullptr;
  GLsizei colourStride = GLsizei(stride);
  GLint colourSize = GL_BGRA;
  if (layout.diffuse >= 0) {
    if (swizzle) {
      swizzleColours(vertices + layout.diffuse, stride, call.minVertex, call.vertexCount, s_->colours);
      colours = s_->colours.data();
      colourStride = 4;
      colourSize = 4;
    } else {
      colours = vertices + layout.diffuse;
    }
  }

  auto drawElements = [&]() {
    if (call.indexed)
      gl.drawRangeElements(GL_TRIANGLES, first, first + call.vertexCount - 1, indexCount, GL_UNSIGNED_SHORT,
                           indices);
    else
      glDrawArrays(GL_TRIANGLES, GLint(first), indexCount);
  };

  if (call.shader != 0) {
    auto it = s_->programs.find(call.shader);
    if (it == s_->programs.end()) return Result::InvalidCall;
    GlProgram& p = it->second;
    gl.useProgram(p.program);
    if (p.constantsVersion != s_->constantsVersion) {
      gl.uniform4fv(p.constants, GLsizei(kVertexShaderConstantCount), st.constants.data());
      p.constantsVersion = s_->constantsVersion;
    }
    const Viewport& v = getViewport();
    const float px = 1.0f / float(v.width), py = -1.0f / float(v.height);
    if (px != p.pixelX || py != p.pixelY) {
      gl.uniform2f(p.pixel, px, py);
      p.pixelX = px;
      p.pixelY = py;
    }
    gl.enableVertexAttribArray(kPositionAttribute);
    gl.vertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), vertices);
    gl.enableVertexAttribArray(kColorAttribute);
    gl.vertexAttribPointer(kColorAttribute, colourSize, GL_UNSIGNED_BYTE, GL_TRUE, colourStride, colours);
    gl.enableVertexAttribArray(kUvAttribute);
    gl.vertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), vertices + layout.texCoord);
    drawElements();
    gl.disableVertexAttribArray(kPositionAttribute);
    gl.disableVertexAttribArray(kColorAttribute);
    gl.disableVertexAttribArray(kUvAttribute);
    gl.useProgram(0);
    return Result::Ok;
  }

  // Fixed function. With vertex blending the blended positions and normals
  // are in world space: they are drawn with the view matrix alone, from
  // scratch arrays that begin at vertex minVertex (indices rebased to match).
  const uint32_t blend = getRenderState(RenderState::VertexBlend);
  const bool blending = blend != VertexBlendMode::Disable;
  const uint8_t* positions = vertices;
  GLsizei positionStride = GLsizei(stride);
  const uint8_t* normals = layout.normal >= 0 ? vertices + layout.normal : nullptr;
  GLsizei normalStride = GLsizei(stride);
  const uint8_t* rest = vertices;   // colours and texture coordinates
  if (blending) {
    BlendSetup setup;
    setup.weights = blend <= VertexBlendMode::Weights3 ? blend : VertexBlendMode::Weights3;
    setup.indexed = getRenderState(RenderState::IndexedVertexBlendEnable) != 0;
    setup.matrices = st.world.data();
    setup.matrixCount = st.blendMatrixCount;
    s_->positions.resize(size_t(call.vertexCount) * 3);
    if (normals) s_->normals.resize(size_t(call.vertexCount) * 3);
    blendVertices(vertices + size_t(call.minVertex) * stride, stride, layout, call.vertexCount, setup,
                  s_->positions.data(), normals ? s_->normals.data() : nullptr);
    positions = reinterpret_cast<const uint8_t*>(s_->positions.data());
    positionStride = 0;
    if (normals) {
      normals = reinterpret_cast<const uint8_t*>(s_->normals.data());
      normalStride = 0;
    }
    rest = vertices + size_t(call.minVertex) * stride;
    if (colours && swizzle)
      colours = s_->colours.data() + size_t(call.minVertex) * 4;
    else if (colours)
      colours = rest + layout.diffuse;
    if (call.indexed) {
      s_->indices.resize(size_t(indexCount));
      for (GLsizei i = 0; i < indexCount; ++i) {
        uint16_t index;
        std::memcpy(&index, call.indices + i, sizeof index);
        s_->indices[size_t(i)] = uint16_t(index - call.minVertex);
      }
      indices = s_->indices.data();
    }
    first = 0;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&viewMatrix().m[0][0]);
  }

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, positionStride, positions);
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, normalStride, normals);
  } else {
    // Direct3D lights a vertex without a normal with ambient light only.
    glNormal3f(0.0f, 0.0f, 0.0f);
  }
  // Direct3D's COLORVERTEX default: a vertex colour stands in for the
  // material's diffuse colour when lighting.
  const bool colourMaterial = lighting && colours;
  if (colourMaterial) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
  if (colours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(colourSize, GL_UNSIGNED_BYTE, colourStride, colours);
  } else {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);   // no vertex colour: opaque white
  }
  if (layout.texCoord >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(GLint(layout.texCoordDims), GL_FLOAT, GLsizei(stride), rest + layout.texCoord);
  } else {
    glTexCoord4f(0.0f, 0.0f, 0.0f, 1.0f);
  }
  drawElements();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (colourMaterial) {
    glDisable(GL_COLOR_MATERIAL);
    s_->materialDirty = true;   // GL wrote the vertex colours into the material
  }
  if (blending) {
    const Matrix modelView = worldMatrixAt(0) * viewMatrix();
    glLoadMatrixf(&modelView.m[0][0]);
  }
  return Result::Ok;
}

std::vector<std::string> GlDevice::shadowMismatches() const {
  std::vector<std::string> bad;
  if (!s_->context) return bad;
  auto integer = [](GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
  };
  auto check = [&bad](bool ok, RenderState state) {
    if (!ok) bad.push_back(renderStateName(state));
  };
  auto rs = [this](RenderState state) { return getRenderState(state); };

  check(bool(glIsEnabled(GL_DEPTH_TEST)) == (rs(RenderState::ZEnable) != 0), RenderState::ZEnable);
  GLint polygon[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, polygon);
  check(GLenum(polygon[0]) == glPolygon(rs(RenderState::FillMode)) &&
            GLenum(polygon[1]) == glPolygon(rs(RenderState::FillMode)),
        RenderState::FillMode);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  check(bool(depthMask) == (rs(RenderState::ZWriteEnable) != 0), RenderState::ZWriteEnable);
  check(bool(glIsEnabled(GL_ALPHA_TEST)) == (rs(RenderState::AlphaTestEnable) != 0),
        RenderState::AlphaTestEnable);
  check(GLenum(integer(GL_BLEND_SRC)) == glBlend(rs(RenderState::SrcBlend)), RenderState::SrcBlend);
  check(GLenum(integer(GL_BLEND_DST)) == glBlend(rs(RenderState::DestBlend)), RenderState::DestBlend);
  const uint32_t cull = rs(RenderState::CullMode);
  const bool culling = cull == Cull::CW || cull == Cull::CCW;
  check(bool(glIsEnabled(GL_CULL_FACE)) == culling &&
            (!culling || (GLenum(integer(GL_FRONT_FACE)) == (cull == Cull::CCW ? GL_CW : GL_CCW) &&
                          GLenum(integer(GL_CULL_FACE_MODE)) == GL_BACK)),
        RenderState::CullMode);
  check(GLenum(integer(GL_DEPTH_FUNC)) == glCompare(rs(RenderState::ZFunc)), RenderState::ZFunc);
  check(GLenum(integer(GL_ALPHA_TEST_FUNC)) == glCompare(rs(RenderState::AlphaFunc)), RenderState::AlphaFunc);
  GLfloat alphaRef = -1.0f;
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
  check(int(alphaRef * 255.0f + 0.5f) == int(rs(RenderState::AlphaRef) & 0xFF), RenderState::AlphaRef);
  check(bool(glIsEnabled(GL_DITHER)) == (rs(RenderState::DitherEnable) != 0), RenderState::DitherEnable);
  check(bool(glIsEnabled(GL_BLEND)) == (rs(RenderState::AlphaBlendEnable) != 0),
        RenderState::AlphaBlendEnable);
  check(bool(glIsEnabled(GL_STENCIL_TEST)) == (rs(RenderState::StencilEnable) != 0),
        RenderState::StencilEnable);
  check(GLenum(integer(GL_STENCIL_FAIL)) == glStencilOperation(rs(RenderState::StencilFail)),
        RenderState::StencilFail);
  check(GLenum(integer(GL_STENCIL_PASS_DEPTH_FAIL)) == glStencilOperation(rs(RenderState::StencilZFail)),
        RenderState::StencilZFail);
  check(GLenum(integer(GL_STENCIL_PASS_DEPTH_PASS)) == glStencilOperation(rs(RenderState::StencilPass)),
        RenderState::StencilPass);
  check(GLenum(integer(GL_STENCIL_FUNC)) == glCompare(rs(RenderState::StencilFunc)),
        RenderState::StencilFunc);
  check(uint32_t(integer(GL_STENCIL_REF)) == rs(RenderState::StencilRef), RenderState::StencilRef);
  // GL keeps only as many mask bits as the stencil buffer has.
  const uint32_t stencilBits = (1u << depthStencilBits().stencil) - 1u;
  check((uint32_t(integer(GL_STENCIL_VALUE_MASK)) & stencilBits) == (rs(RenderState::StencilMask) & stencilBits),
        RenderState::StencilMask);
  check((uint32_t(integer(GL_STENCIL_WRITEMASK)) & stencilBits) ==
            (rs(RenderState::StencilWriteMask) & stencilBits),
        RenderState::StencilWriteMask);
  check(bool(glIsEnabled(GL_LIGHTING)) == (rs(RenderState::Lighting) != 0), RenderState::Lighting);
  GLfloat ambient[4] = {0, 0, 0, 0}, expected[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  argbToFloats(rs(RenderState::Ambient), expected);
  check(std::memcmp(ambient, expected, sizeof ambient) == 0, RenderState::Ambient);
  check(GLenum(integer(GL_BLEND_EQUATION)) == glBlendEquationMode(rs(RenderState::BlendOp)),
        RenderState::BlendOp);

  GLboolean colorMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
  if (!(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3])) bad.push_back("ColorWriteMask");
  if (glIsEnabled(GL_SCISSOR_TEST)) bad.push_back("ScissorTest");
  GLint vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);
  const Viewport& v = getViewport();
  if (vp[0] != GLint(v.x) || vp[1] != s_->surfaceHeight - GLint(v.y + v.height) ||
      vp[2] != GLint(v.width) || vp[3] != GLint(v.height))
    bad.push_back("Viewport");
  return bad;
}

} // namespace gfx
} // namespace host
