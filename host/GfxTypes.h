#pragma once
// Plain types of the graphics device (host/GfxDevice.h): results, present
// parameters, the render and texture-stage states with their value constants,
// transforms and matrices. The value constants keep Direct3D 8's numbers, so
// state tables read like the engine's and the defaults are D3D8's; the names
// are our own. No SDL or GL type appears here.

#include <cstdint>

namespace host {
namespace gfx {

// Outcome of a device call. errorName() gives the text that error reports show.
enum class Result : uint32_t {
  Ok,
  DeviceLost,          // the device is lost; present again later
  DeviceNotReset,      // lost, but reset() can now bring it back
  OutOfVideoMemory,
  NotAvailable,        // the requested format or mode cannot be had
  InvalidCall,         // misuse: bad arguments or a call out of order
  DriverInternalError,
};

// "D3D_OK", "D3DERR_DEVICELOST", ...: the names error texts carry.
const char* errorName(Result result);

// Depth-stencil formats the engine asks for, best first.
enum class DepthFormat : uint32_t {
  D24S8,   // 24-bit depth, 8-bit stencil
  D15S1,   // 15/16-bit depth, 1-bit stencil (the fallback)
};

// The depth and stencil bits a device actually has.
struct DepthStencilBits {
  int depth = 0;
  int stencil = 0;
};

// True when bits can serve format (at least 24/8, or at least 15/1).
bool depthFormatFits(DepthFormat format, const DepthStencilBits& bits);

// How the back buffer is presented. Windowed false means the window covers the
// desktop (desktop-size back buffer); presentation is always immediate.
struct PresentParams {
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  bool windowed = true;
  bool autoDepthStencil = true;   // decides the default of RenderState::ZEnable
  DepthFormat depthFormat = DepthFormat::D24S8;
};

// Flags of Device::clear (D3DCLEAR_* values).
enum ClearFlag : uint32_t {
  ClearTarget = 0x1,
  ClearZBuffer = 0x2,
  ClearStencil = 0x4,
};

// Pixel rectangle of the back buffer that drawing and clears go to; y down.
struct Viewport {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

// Render states the engine uses, numbered densely (not D3D's numbers).
enum class RenderState : uint32_t {
  ZEnable,                  // ZBuffer value; default True with an auto depth buffer
  FillMode,                 // Fill
  ZWriteEnable,             // bool, default 1
  AlphaTestEnable,          // bool, default 0
  SrcBlend,                 // Blend, default One
  DestBlend,                // Blend, default Zero
  CullMode,                 // Cull, default CCW
  ZFunc,                    // Cmp, default LessEqual
  AlphaRef,                 // 0..255, default 0
  AlphaFunc,                // Cmp, default Always
  DitherEnable,             // bool, default 0
  AlphaBlendEnable,         // bool, default 0
  SpecularEnable,           // bool, default 0
  StencilEnable,            // bool, default 0
  StencilFail,              // StencilOp, default Keep
  StencilZFail,             // StencilOp, default Keep
  StencilPass,              // StencilOp, default Keep
  StencilFunc,              // Cmp, default Always
  StencilRef,               // default 0
  StencilMask,              // default 0xFFFFFFFF
  StencilWriteMask,         // default 0xFFFFFFFF
  Lighting,                 // bool, default 1
  Ambient,                  // 0xAARRGGBB, default 0
  VertexBlend,              // VertexBlendMode, default Disable
  IndexedVertexBlendEnable, // bool, default 0
  BlendOp,                  // BlendOperation, default Add
  Count
};
constexpr uint32_t kRenderStateCount = static_cast<uint32_t>(RenderState::Count);

// Texture stage states the engine uses, numbered densely.
enum class TextureStageState : uint32_t {
  ColorOp,        // TextureOp; default Modulate on stage 0, Disable on the others
  ColorArg1,      // TextureArg, default Texture
  ColorArg2,      // TextureArg, default Current
  AlphaOp,        // TextureOp; default SelectArg1 on stage 0, Disable on the others
  AlphaArg1,      // TextureArg, default Texture
  AlphaArg2,      // TextureArg, default Current
  TexCoordIndex,  // default: the stage's own number
  AddressU,       // TextureAddress, default Wrap
  AddressV,       // TextureAddress, default Wrap
  MagFilter,      // TextureFilter, default Point
  MinFilter,      // TextureFilter, default Point
  MipFilter,      // TextureFilter, default None
  Count
};
constexpr uint32_t kTextureStageStateCount = static_cast<uint32_t>(TextureStageState::Count);
constexpr uint32_t kTextureStageCount = 8;

// Names for logs: "AlphaBlendEnable", "MagFilter".
const char* renderStateName(RenderState state);
const char* textureStageStateName(TextureStageState state);

// Value constants (D3D8's numbers).
namespace ZBuffer { enum : uint32_t { False = 0, True = 1, UseW = 2 }; }
namespace Fill { enum : uint32_t { Point = 1, Wireframe = 2, Solid = 3 }; }
namespace Blend {
enum : uint32_t {
  Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
  DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11
};
}
namespace BlendOperation { enum : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 }; }
namespace Cull { enum : uint32_t { None = 1, CW = 2, CCW = 3 }; }
namespace Cmp {
enum : uint32_t { Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8 };
}
namespace StencilOp {
enum : uint32_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8 };
}
namespace VertexBlendMode { enum : uint32_t { Disable = 0, Weights1 = 1, Weights2 = 2, Weights3 = 3 }; }
namespace TextureOp { enum : uint32_t { Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4 }; }
namespace TextureArg { enum : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4 }; }
namespace TextureAddress { enum : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 }; }
namespace TextureFilter { enum : uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 }; }

// A 4x4 float matrix laid out as Direct3D's: row-major, used with row vectors
// (p' = p x M), translation in the last row.
struct Matrix {
  float m[4][4];

  static Matrix identity();
  // this x other
  Matrix operator*(const Matrix& other) const;
  bool operator==(const Matrix& other) const;
  bool operator!=(const Matrix& other) const { return !(*this == other); }
};

// Which transform setTransform sets (D3D8's numbers): view, projection and the
// world matrices 0..255 (index 0 is the plain world matrix).
enum class TransformState : uint32_t {
  View = 2,
  Projection = 3,
  World = 256,
};
constexpr uint32_t kWorldMatrixCount = 256;
constexpr TransformState worldMatrix(uint32_t index) {
  return static_cast<TransformState>(256 + index);
}

// Where a resource lives (D3DPOOL values). Default and Managed both give a
// drawable resource; SystemMem is CPU memory only and cannot be drawn with.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };
const char* poolName(Pool pool);

// Usage flags of buffers (D3DUSAGE values). Buffers are CPU memory either
// way; the flags are kept for the caller and the logs.
enum Usage : uint32_t {
  UsageWriteOnly = 0x8,
  UsageDynamic = 0x200,
};

// Lock flags of buffers and textures (D3DLOCK values). Only ReadOnly changes
// anything: a read-only lock of a texture uploads nothing at unlock.
enum LockFlag : uint32_t {
  LockReadOnly = 0x10,
  LockNoSysLock = 0x800,
  LockNoOverwrite = 0x1000,
  LockDiscard = 0x2000,
};

// Pixel format of textures; every texture is 32-bit 0xAARRGGBB words.
enum class Format : uint32_t { A8R8G8B8 = 21 };

// What Texture::levelDesc() answers.
struct SurfaceDesc {
  Format format = Format::A8R8G8B8;
  Pool pool = Pool::Managed;
  uint32_t width = 0;
  uint32_t height = 0;
};

// A locked texture level: pitch bytes from row to row (always 4 x width).
struct LockedRect {
  uint32_t pitch = 0;
  void* bits = nullptr;
};

// Flexible vertex format bits (D3DFVF values) that the layer understands.
enum Fvf : uint32_t {
  FvfXyz = 0x002,
  FvfXyzB1 = 0x006,
  FvfXyzB2 = 0x008,
  FvfXyzB3 = 0x00A,
  FvfXyzB4 = 0x00C,
  FvfXyzB5 = 0x00E,
  FvfNormal = 0x010,
  FvfPSize = 0x020,
  FvfDiffuse = 0x040,
  FvfSpecular = 0x080,
  FvfTex1 = 0x100,
  FvfLastBetaUByte4 = 0x1000,
};

// Where the parts of one vertex of a flexible vertex format lie, in bytes
// from the vertex's start; -1 for a part the format does not have.
struct VertexLayout {
  uint32_t size = 0;            // bytes one vertex takes
  uint32_t weights = 0;         // blend weights (floats) after the position
  int32_t blendIndices = -1;    // four bone indices, one byte each
  int32_t normal = -1;          // three floats
  int32_t diffuse = -1;         // 0xAARRGGBB
  int32_t specular = -1;        // 0xAARRGGBB
  int32_t texCoord = -1;        // first texture coordinate set
  uint32_t texCoordDims = 0;    // its number of floats, 1..4
};

// Lays out fvf. False for what the layer cannot draw: no position, or
// pre-transformed positions (XYZRHW), or bits it does not know.
bool vertexLayout(uint32_t fvf, VertexLayout& out);

// A colour of four floats, nominally 0..1 (lights may go beyond).
struct ColorValue {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// How a surface answers light (D3DMATERIAL8). The device's material starts
// all zero.
struct Material {
  ColorValue diffuse;
  ColorValue ambient;
  ColorValue specular;
  ColorValue emissive;
  float power = 0.0f;
};

// Kinds of light (D3DLIGHTTYPE values); other values are refused by setLight.
namespace LightType { enum : uint32_t { Point = 1, Spot = 2, Directional = 3 }; }

// A light in world space (D3DLIGHT8). Range and Theta have no OpenGL
// equivalent and are kept for the shadow only; Falloff becomes the spot
// exponent.
struct Light {
  uint32_t type = LightType::Directional;
  ColorValue diffuse;
  ColorValue specular;
  ColorValue ambient;
  Vector3 position;
  Vector3 direction;
  float range = 0.0f;
  float falloff = 0.0f;
  float attenuation0 = 0.0f;
  float attenuation1 = 0.0f;
  float attenuation2 = 0.0f;
  float theta = 0.0f;   // inner cone, radians
  float phi = 0.0f;     // outer cone, radians
};

// The light that lightEnable switches on at an index where no light was set:
// white, directional, shining along +z.
Light defaultLight();

// Vertex shader constants: 96 registers of four floats (c0..c95).
constexpr uint32_t kVertexShaderConstantCount = 96;

} // namespace gfx
} // namespace host
