// The overlay font: text lines rendered into one texture and drawn as a quad
// with its own states, the caller's states restored afterwards.
#include "engine/platform/OverlayFont.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/Text.h"

namespace Engine {
namespace {

using namespace host::gfx;

// The sprite vertex: position, diffuse colour, texture coordinates (24 bytes).
struct QuadVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
// The corners are copied byte for byte into a buffer the device reads by kQuadFvf and this stride:
// 12 bytes of position, 4 of colour, 8 of texture coordinates.
static_assert(sizeof(QuadVertex) == 24, "sprite vertex layout");
constexpr uint32_t kQuadFvf = FvfXyz | FvfDiffuse | FvfTex1;

} // namespace

cOverlayFont::cOverlayFont(Device& device) : device_(device) {}

cOverlayFont::~cOverlayFont() = default;

// Works in two passes: the lines are rendered and measured first, then copied into a texture of
// the final size. The old image is dropped at the start, so a false answer leaves no texture and a
// 0 x 0 size.
bool cOverlayFont::render(const std::wstring& text, int maxWidth, int maxHeight) {
  imageWidth_ = imageHeight_ = 0;
  texture_.reset();
  std::vector<host::text::Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    // Without another line break find answers npos, which min turns into the text's end. "ab\ncd"
    // gives 0..2, then 3..5, and start 6 ends the loop.
    const size_t end = std::min(text.find(L'\n', start), text.size());
    lines.push_back(host::text::renderLine(text.substr(start, end - start), kFaceName, kPixelHeight, true));
    start = end + 1;
  }
  int width = 0;
  int height = 0;
  for (const host::text::Line& line : lines) {
    width = std::max(width, line.width);
    height += line.height;
  }
  // The image is as wide as the widest line and as high as all lines together, then cut to the
  // caller's limits and to what the device can hold.
  width = std::min({width, maxWidth, int(device_.maxTextureSize())});
  height = std::min({height, maxHeight, int(device_.maxTextureSize())});
  if (width <= 0 || height <= 0) return false;

  std::shared_ptr<Texture> texture;
  if (device_.createTexture(uint32_t(width), uint32_t(height), Pool::Managed, texture) != Result::Ok) return false;
  LockedRect locked;
  if (texture->lock(locked) != Result::Ok) return false;
  // White with the glyph coverage as alpha: the vertex colour gives the hue.
  auto* pixels = static_cast<uint32_t*>(locked.bits);
  std::fill(pixels, pixels + size_t(width) * size_t(height), 0x00FFFFFFu);
  int top = 0;
  for (const host::text::Line& line : lines) {
    // The last line that fits may be cut: with three lines of 16 rows and a height of 40, the
    // third starts at 32 and gives 8 rows.
    const int rows = std::min(line.height, height - top);
    const int columns = std::min(line.width, width);
    for (int y = 0; y < rows; ++y) {
      // The pitch counts bytes and the row pointer 4-byte pixels, hence the division. The grey
      // image is packed at line.width bytes a row, even where fewer columns are copied.
      uint32_t* row = pixels + size_t(top + y) * (locked.pitch / 4);
      const uint8_t* grey = line.grey.data() + size_t(y) * size_t(line.width);
      for (int x = 0; x < columns; ++x) row[x] = uint32_t(grey[x]) << 24 | 0x00FFFFFFu;
    }
    top += line.height;
    if (top >= height) break;
  }
  texture->unlock();
  // Set only after every step that can fail, so draw never sees a texture without its size.
  texture_ = std::move(texture);
  imageWidth_ = uint32_t(width);
  imageHeight_ = uint32_t(height);
  return true;
}

void cOverlayFont::draw(const std::wstring& text, const host::Rect& rect, uint32_t argb) {
  if (text.empty() || rect.width <= 0 || rect.height <= 0) return;
  // Position and colour are not compared, as they go only into the vertices: moving or recolouring
  // a text reuses its texture.
  if (text != renderedText_ || rect.width != renderedWidth_ || rect.height != renderedHeight_) {
    // Noted before rendering, so a text that could not be rendered is not tried again until it or
    // the limits change.
    renderedText_ = text;
    renderedWidth_ = rect.width;
    renderedHeight_ = rect.height;
    render(text, rect.width, rect.height);
  }
  if (!texture_) return;
  // Made at the first draw that has an image and then reused; after a failure the next draw tries
  // again.
  if (!quad_ &&
      device_.createVertexBuffer(6 * sizeof(QuadVertex), UsageDynamic | UsageWriteOnly, kQuadFvf, Pool::Default,
                                 quad_) != Result::Ok)
    return;

  // Pixel centres lie on whole numbers: corners half a pixel up and left put
  // each texel on one pixel.
  const float x0 = float(rect.x) - 0.5f, y0 = float(rect.y) - 0.5f;
  // The quad takes the image's size, not the rect's, so nothing is stretched: x 10 with an image
  // 100 wide runs from 9.5 to 109.5.
  const float x1 = x0 + float(imageWidth_), y1 = y0 + float(imageHeight_);
  // Two triangles sharing the diagonal from top left to bottom right.
  const QuadVertex corners[6] = {
      {x0, y0, 0, argb, 0, 0}, {x1, y0, 0, argb, 1, 0}, {x1, y1, 0, argb, 1, 1},
      {x0, y0, 0, argb, 0, 0}, {x1, y1, 0, argb, 1, 1}, {x0, y1, 0, argb, 0, 1},
  };
  void* bytes = nullptr;
  if (quad_->lock(0, 0, LockDiscard, bytes) != Result::Ok) return;
  std::memcpy(bytes, corners, sizeof corners);
  quad_->unlock();

  // Whatever the frame left set, the text is drawn the same way; the frame's
  // states come back afterwards.
  const DeviceState saved = device_.captureState();
  // Depth test and culling are off, so neither the scene's depth nor the winding can hide the
  // text. The alpha test drops pixels whose alpha is 0.
  static const std::pair<RenderState, uint32_t> kRenderStates[] = {
      {RenderState::AlphaBlendEnable, 1},        {RenderState::SrcBlend, Blend::SrcAlpha},
      {RenderState::DestBlend, Blend::InvSrcAlpha}, {RenderState::BlendOp, BlendOperation::Add},
      {RenderState::AlphaTestEnable, 1},         {RenderState::AlphaFunc, Cmp::Greater},
      {RenderState::AlphaRef, 0},                {RenderState::ZEnable, ZBuffer::False},
      {RenderState::StencilEnable, 0},           {RenderState::Lighting, 0},
      {RenderState::CullMode, Cull::None},       {RenderState::FillMode, Fill::Solid},
      {RenderState::VertexBlend, VertexBlendMode::Disable},
  };
  for (const auto& state : kRenderStates) device_.setRenderState(state.first, state.second);
  // Texture times vertex colour: white texels take on the hue of argb, and the alphas multiply, so
  // half coverage at half alpha blends at about a quarter.
  static const std::pair<TextureStageState, uint32_t> kStageStates[] = {
      {TextureStageState::ColorOp, TextureOp::Modulate},   {TextureStageState::ColorArg1, TextureArg::Texture},
      {TextureStageState::ColorArg2, TextureArg::Diffuse}, {TextureStageState::AlphaOp, TextureOp::Modulate},
      {TextureStageState::AlphaArg1, TextureArg::Texture}, {TextureStageState::AlphaArg2, TextureArg::Diffuse},
      {TextureStageState::TexCoordIndex, 0},               {TextureStageState::AddressU, TextureAddress::Clamp},
      {TextureStageState::AddressV, TextureAddress::Clamp}, {TextureStageState::MagFilter, TextureFilter::Point},
      {TextureStageState::MinFilter, TextureFilter::Point},
  };
  for (const auto& state : kStageStates) device_.setTextureStageState(0, state.first, state.second);
  // The corners are already in device pixels, so world and view must not move them. The projection
  // is not set here and stays as the frame left it.
  device_.setTransform(TransformState::World, Matrix::identity());
  device_.setTransform(TransformState::View, Matrix::identity());
  device_.setTexture(0, texture_);
  device_.setStreamSource(0, quad_, sizeof(QuadVertex));
  device_.setFvf(kQuadFvf);
  device_.drawPrimitive(0, 2);
  device_.applyState(saved);
}

} // namespace Engine
