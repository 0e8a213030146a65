#pragma once
// eRenderType: the render-flag bits a control carries in its RenderType and the
// batch applies per batch (blending, alpha test, stencil, filtering, addressing).
// Bits not listed have no effect.

#include <cstdint>

namespace Engine {

enum eRenderType : uint32_t {
  RT_BLEND_DESTCOLOR_POINT = 0x0001,
  RT_OPAQUE = 0x0002,
  RT_STENCIL_WRITE = 0x0004,
  RT_STENCIL_TEST = 0x0008,
  RT_FILTER_LINEAR = 0x0020,
  RT_BLEND_DESTCOLOR = 0x0040,
  RT_FILTER_ANISOTROPIC = 0x0080,
  RT_ALPHA_REF_HIGH = 0x0100,
  RT_TILE = 0x0200,  // mirrored texture addressing; set by controls with tiling
  RT_BLEND_ADD = 0x0800,
  RT_BLEND_MULTIPLY = 0x1000,
};

} // namespace Engine
