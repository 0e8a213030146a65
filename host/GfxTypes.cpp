// Names and small helpers of the graphics device's plain types (GfxTypes.h).
#include "host/GfxTypes.h"

#include <cstring>   // memcmp

namespace host {
namespace gfx {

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

bool depthFormatFits(DepthFormat format, const DepthStencilBits& bits) {
  switch (format) {
    case DepthFormat::D24S8: return bits.depth >= 24 && bits.stencil >= 8;
    case DepthFormat::D15S1: return bits.depth >= 15 && bits.stencil >= 1;
  }
  return false;
}

const char* renderStateName(RenderState state) {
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

Matrix Matrix::identity() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix Matrix::operator*(const Matrix& o) const {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
  return r;
}

bool Matrix::operator==(const Matrix& o) const {
  // NOTE: bitwise on purpose: a transform "changes" only when a float differs,
  // and NaN payloads from callers compare as set, not as unequal forever.
  return std::memcmp(m, o.m, sizeof m) == 0;
}

} // namespace gfx
} // namespace host
