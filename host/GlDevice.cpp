// The OpenGL 2.1 device: the shadow's states mapped onto fixed-function GL,
// clears with forced write masks, and read-back; see GlDevice.h.
#include "host/GlDevice.h"

#include "host/Window.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstdio>    // sscanf
#include <cstring>

namespace host {
namespace gfx {

struct GlDevice::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int surfaceWidth = 0;    // the window's drawable, in pixels
  int surfaceHeight = 0;
  // GL 1.4 / imaging entry point, not exported by every libGL.
  void(GLAPIENTRY* blendEquation)(GLenum) = nullptr;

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

} // namespace

GlDevice::GlDevice() : s_(new State) {}

GlDevice::~GlDevice() {
  if (s_->context) SDL_GL_DeleteContext(s_->context);
}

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

Result GlDevice::doCreate(Window& window, const PresentParams&) {
  auto* w = static_cast<SDL_Window*>(window.nativeHandle());
  if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) return Result::InvalidCall;
  SDL_GLContext context = SDL_GL_CreateContext(w);
  if (!context) return Result::DriverInternalError;
  if (SDL_GL_MakeCurrent(w, context) != 0 ||
      !versionAtLeast(reinterpret_cast<const char*>(glGetString(GL_VERSION)), 2, 1)) {
    SDL_GL_DeleteContext(context);
    return Result::DriverInternalError;
  }
  s_->blendEquation = reinterpret_cast<void(GLAPIENTRY*)(GLenum)>(SDL_GL_GetProcAddress("glBlendEquation"));
  if (!s_->blendEquation) {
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
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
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
  doSetViewport(getViewport());   // also loads the projection
  doSetTransform(TransformState::View, viewMatrix());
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
    case RenderState::BlendOp: s_->blendEquation(glBlendEquationMode(value)); break;
    // NOTE: kept in the shadow only. SpecularEnable decides the material's
    // specular colour when materials are set; vertex blending is done on the CPU
    // at draw time, since fixed-function GL 2.1 has no indexed blending.
    case RenderState::SpecularEnable:
    case RenderState::VertexBlend:
    case RenderState::IndexedVertexBlendEnable:
    case RenderState::Count:
      break;
  }
}

void GlDevice::doSetTextureStageState(uint32_t, TextureStageState, uint32_t) {
  // NOTE: Direct3D keeps sampler and combiner state per stage, GL per texture
  // object and texture unit; the shadow's values are applied to the bound
  // texture when something is drawn.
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
