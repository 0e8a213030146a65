// Names and small helpers of the graphics device's plain types (GfxTypes.h).
#include "host/GfxTypes.h"

#include <cstring>   // memcmp

namespace host {
namespace gfx {

// Turns enum values into names, tests depth formats, decodes vertex format words into byte
// offsets, and supplies light and matrix helpers. The functions keep no changing state, so they
// can be called in any order. Values outside an enum give "Unknown" or false.
const char* errorName(Result result) {
  switch (result) {
    case Result::Ok: return "D3D_OK";
    case Result::DeviceLost: return "D3DERR_DEVICELOST";
    case Result::DeviceNotReset: return "D3DERR_DEVICENOTRESET";
    case Result::OutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
    case Result::NotAvailable: return "D3DERR_NOTAVAILABLE";
    case Result::InvalidCall: return "D3DERR_INVALIDCALL";
    case Result::DriverInternalError: return "D3DERR_DRIVERINTERNALERROR";
  }
  return "Unknown";
}

// Surplus bits are accepted: 24 depth and 8 stencil bits fit both formats, while 24 and 0 fit
// neither.
bool depthFormatFits(DepthFormat format, const DepthStencilBits& bits) {
  switch (format) {
    case DepthFormat::D24S8: return bits.depth >= 24 && bits.stencil >= 8;
    case DepthFormat::D15S1: return bits.depth >= 15 && bits.stencil >= 1;
  }
  return false;
}

const char* renderStateName(RenderState state) {
  // Indexed by the enum's numeric value, so the names must stay in the enum's order.
  static const char* const names[kRenderStateCount] = {
      "ZEnable", "FillMode", "ZWriteEnable", "AlphaTestEnable", "SrcBlend", "DestBlend",
      "CullMode", "ZFunc", "AlphaRef", "AlphaFunc", "DitherEnable", "AlphaBlendEnable",
      "SpecularEnable", "StencilEnable", "StencilFail", "StencilZFail", "StencilPass",
      "StencilFunc", "StencilRef", "StencilMask", "StencilWriteMask", "Lighting", "Ambient",
      "VertexBlend", "IndexedVertexBlendEnable", "BlendOp"};
  const uint32_t i = static_cast<uint32_t>(state);
  return i < kRenderStateCount ? names[i] : "Unknown";
}

const char* textureStageStateName(TextureStageState state) {
  static const char* const names[kTextureStageStateCount] = {
      "ColorOp", "ColorArg1", "ColorArg2", "AlphaOp", "AlphaArg1", "AlphaArg2",
      "TexCoordIndex", "AddressU", "AddressV", "MagFilter", "MinFilter", "MipFilter"};
  const uint32_t i = static_cast<uint32_t>(state);
  return i < kTextureStageStateCount ? names[i] : "Unknown";
}

const char* poolName(Pool pool) {
  switch (pool) {
    case Pool::Default: return "Default";
    case Pool::Managed: return "Managed";
    case Pool::SystemMem: return "SystemMem";
  }
  return "Unknown";
}

// Walks the vertex in memory order, with offset at the next free byte; out is written only on
// success. Position, diffuse and one two-float texture set give diffuse at 12, texCoord at 16 and
// size 24.
bool vertexLayout(uint32_t fvf, VertexLayout& out) {
  const uint32_t known = 0x00E | FvfNormal | FvfPSize | FvfDiffuse | FvfSpecular | 0xF00 |
                         FvfLastBetaUByte4 | 0xFFFF0000u;
  if ((fvf & ~known) != 0) return false;
  VertexLayout l;
  uint32_t betas = 0;
  switch (fvf & 0x00E) {
    case FvfXyz: betas = 0; break;
    case FvfXyzB1: betas = 1; break;
    case FvfXyzB2: betas = 2; break;
    case FvfXyzB3: betas = 3; break;
    case FvfXyzB4: betas = 4; break;
    case FvfXyzB5: betas = 5; break;
    default: return false;   // no position, or pre-transformed (XYZRHW)
  }
  uint32_t offset = 12 + 4 * betas;
  l.weights = betas;
  if (fvf & FvfLastBetaUByte4) {
    if (betas == 0) return false;
    l.weights = betas - 1;
    // The last beta holds packed bone indices instead of a weight. With FvfXyzB4, offset is 28, so
    // three weights remain and the indices sit at 24.
    l.blendIndices = int32_t(offset - 4);
  }
  if (fvf & FvfNormal) {
    l.normal = int32_t(offset);
    offset += 12;
  }
  // Point size gets no recorded offset, but its four bytes still shift all that follows.
  if (fvf & FvfPSize) offset += 4;
  if (fvf & FvfDiffuse) {
    l.diffuse = int32_t(offset);
    offset += 4;
  }
  if (fvf & FvfSpecular) {
    l.specular = int32_t(offset);
    offset += 4;
  }
  const uint32_t sets = (fvf >> 8) & 0xF;
  // The count field can hold up to 15, but the sixteen upper bits describe only eight sets.
  if (sets > 8) return false;
  for (uint32_t i = 0; i < sets; ++i) {
    // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static const uint32_t dims[4] = {2, 3, 4, 1};
    const uint32_t d = dims[(fvf >> (16 + 2 * i)) & 3];
    // Only the first set's place is recorded; later sets just enlarge the vertex.
    if (i == 0) {
      l.texCoord = int32_t(offset);
      l.texCoordDims = d;
    }
    offset += 4 * d;
  }
  // Size bits of sets the format does not have must be clear.
  if (sets < 8 && (fvf >> (16 + 2 * sets)) != 0) return false;
  l.size = offset;
  out = l;
  return true;
}

// Fields not assigned here keep the values Light itself starts with.
Light defaultLight() {
  Light l;
  l.type = LightType::Directional;
  l.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 0.0f};
  l.direction = Vector3{0.0f, 0.0f, 1.0f};
  return l;
}

Matrix Matrix::identity() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// The product is built in a separate matrix, so a = a * b is fine. With row vectors, the left
// matrix applies first.
Matrix Matrix::operator*(const Matrix& o) const {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
  return r;
}

// Zeros of opposite sign also count as different here.
bool Matrix::operator==(const Matrix& o) const {
  // NOTE: bitwise on purpose: a transform "changes" only when a float differs,
  // and NaN payloads from callers compare as set, not as unequal forever.
  return std::memcmp(m, o.m, sizeof m) == 0;
}

} // namespace gfx
} // namespace host
