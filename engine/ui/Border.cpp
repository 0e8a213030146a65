// The nine-slice border; see Border.h.
#include "engine/ui/Border.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FromString.h"
#include "engine/ui/FrameSource.h"

namespace Engine {
// Draws a frame of variable size from one texture cut three by three: corners keep their size,
// while edges and middle stretch or repeat. Loading takes the texture size, slice, outset and
// tiling flags, then wraps the border around its children; the setters change the same values
// later and set dirty_. fillMultiSprites turns the current values into sprite records, calling
// slice once for the target rectangle and once for the texture, so that both lists pair up by
// index.
cBorder::cBorder(cView* parent) : cPicture(parent) {
  // The nine pieces are many records.
  multiSpritesFlag_ = true;
}

cBorder::~cBorder() = default;

void cBorder::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  // The frame is always drawn as pieces, whatever the layout says.
  multiSpritesFlag_ = true;
  fromString(textureSize_, node->getAttribute(L"textureSize"));
  // The real size of frame 0 replaces the attribute's value, which therefore counts only when
  // there is no frame or no frame source.
  const TextureFramePtr texture = getFrame(0);
  cFrameSource* source = cFrameSource::get();
  if (texture && source != nullptr) {
    const cFrameGeometry g = source->getGeometry(*texture);
    textureSize_ = cVector2(g.textureWidth, g.textureHeight);
  }
  fromString(sliceTopLeft_, node->getAttribute(L"sliceTopLeft"));
  // One attribute sets both cuts, so all four corners have the same size.
  sliceBottomRight_ = sliceTopLeft_;
  fromString(outset_, node->getAttribute(L"outset"));
  fromString(tileTop_, node->getAttribute(L"tileTop"));
  fromString(tileLeft_, node->getAttribute(L"tileLeft"));
  fromString(tileRight_, node->getAttribute(L"tileRight"));
  fromString(tileBottom_, node->getAttribute(L"tileBottom"));
  fromString(tileMiddle_, node->getAttribute(L"tileMiddle"));
  fitToChildren();
}

// Positions are centres, so each child reaches half its size to either side. Children at x 10
// (width 4) and x 20 (width 10) span 8 to 25, which gives the border centre 16.5 and width 17.
void cBorder::fitToChildren() {
  float left = std::numeric_limits<float>::max();
  float top = std::numeric_limits<float>::max();
  // lowest() is the most negative float; min() would be a tiny positive one and would win over
  // children that lie wholly at negative coordinates.
  float right = std::numeric_limits<float>::lowest();
  float bottom = std::numeric_limits<float>::lowest();
  bool any = false;
  for (cView* view : getChildren()) {
    const cControl* child = dynamic_cast<const cControl*>(view);
    if (child == nullptr) continue;
    const cVector2& p = child->getPosition();
    const cVector2& s = child->getSize();
    left = std::min(left, p.x - s.x / 2.0f);
    top = std::min(top, p.y - s.y / 2.0f);
    right = std::max(right, p.x + s.x / 2.0f);
    bottom = std::max(bottom, p.y + s.y / 2.0f);
    any = true;
  }
  // Without a control among the children the start values would still stand and the width would
  // overflow, so the box collapses to zero size at the origin.
  if (!any) left = top = right = bottom = 0.0f;
  // Set directly: the position setter would move the children too.
  position_ = cVector2((left + right) / 2.0f, (top + bottom) / 2.0f);
  setSize(cVector2(right - left, bottom - top));
  dirty_ = true;
}

void cBorder::setTextureSize(const cVector2& size) {
  textureSize_ = size;
  dirty_ = true;
}

void cBorder::setSlice(const cVector2& size) {
  sliceTopLeft_ = size;
  sliceBottomRight_ = size;
  dirty_ = true;
}

void cBorder::setOutset(const cVector2& outset) {
  outset_ = outset;
  dirty_ = true;
}

unsigned cBorder::getTiling() const {
  return (tileTop_ ? TILE_TOP : 0u) | (tileLeft_ ? TILE_LEFT : 0u) | (tileRight_ ? TILE_RIGHT : 0u) |
         (tileBottom_ ? TILE_BOTTOM : 0u) | (tileMiddle_ ? TILE_MIDDLE : 0u);
}

// Replaces all five flags at once: a bit missing from tiles switches that piece back to
// stretching.
void cBorder::setTiling(unsigned tiles) {
  tileTop_ = (tiles & TILE_TOP) != 0;
  tileLeft_ = (tiles & TILE_LEFT) != 0;
  tileRight_ = (tiles & TILE_RIGHT) != 0;
  tileBottom_ = (tiles & TILE_BOTTOM) != 0;
  tileMiddle_ = (tiles & TILE_MIDDLE) != 0;
  dirty_ = true;
}

// The order of the nine results is a contract with tiled[] in fillMultiSprites. The outset grows
// the rectangle before it is cut: 0 to 100 with outset 4 and cuts of 10 becomes -4 to 104, with
// corners at -4 to 6 and 94 to 104 and the edge between them.
std::vector<cBorder::Rect> cBorder::slice(const Rect& rect, const cVector2& outset, const cVector2& topLeft,
                                          const cVector2& bottomRight) {
  const float L = rect.left - outset.x;
  const float T = rect.top - outset.y;
  const float R = rect.right + outset.x;
  const float B = rect.bottom + outset.y;
  const float w1 = topLeft.x, h1 = topLeft.y, w2 = bottomRight.x, h2 = bottomRight.y;
  return {
      {L, T, L + w1, T + h1},                // top-left corner
      {R - w2, T, R, T + h1},                // top-right corner
      {L + w1, T, R - w2, T + h1},           // top edge
      {L, B - h2, L + w1, B},                // bottom-left corner
      {L, T + h1, L + w1, B - h2},           // left edge
      {R - w2, B - h2, R, B},                // bottom-right corner
      {R - w2, T + h1, R, B - h2},           // right edge
      {L + w1, B - h2, R - w2, B},           // bottom edge
      {L + w1, T + h1, R - w2, B - h2},      // middle
  };
}

void cBorder::fillMultiSprites(std::vector<cSprite>& records, unsigned /*frame*/, float weight) {
  records.clear();
  const Rect own{position_.x - size_.x / 2.0f, position_.y - size_.y / 2.0f, position_.x + size_.x / 2.0f,
                 position_.y + size_.y / 2.0f};
  const std::vector<Rect> destination = slice(own, outset_, sliceTopLeft_, sliceBottomRight_);
  const float W = std::trunc(textureSize_.x);
  const float H = std::trunc(textureSize_.y);
  const std::vector<Rect> source = slice(Rect{0.0f, 0.0f, W, H}, cVector2(), sliceTopLeft_, sliceBottomRight_);
  // Indexed in slice's order; the corners, at 0, 1, 3 and 5, never tile.
  const bool tiled[9] = {false, false, tileTop_, false, tileLeft_, false, tileRight_, tileBottom_, tileMiddle_};

  const uint32_t color = packColor(color_.r, color_.g, color_.b, getFadeAlpha() * color_.a * weight);
  auto emit = [&](const Rect& to, const Rect& from) {
    cSprite record;
    // W above 0 means the texture is at least 1 wide, so this cannot divide by zero; smaller sizes
    // give coordinate 0.
    float uL = W > 0.0f ? from.left / textureSize_.x : 0.0f;
    float uR = W > 0.0f ? from.right / textureSize_.x : 0.0f;
    float vT = H > 0.0f ? from.top / textureSize_.y : 0.0f;
    float vB = H > 0.0f ? from.bottom / textureSize_.y : 0.0f;
    if (inverceX_) std::swap(uL, uR);
    if (inverceY_) std::swap(vT, vB);
    record.uStart = uL;
    record.vStart = vT;
    record.uEnd = uR;
    record.vEnd = vB;
    // The border turns about its own position, like every other control.
    placeCorners(record, to.left - position_.x, to.top - position_.y, to.right - position_.x,
                 to.bottom - position_.y, color);
    records.push_back(record);
  };

  for (size_t piece = 0; piece < destination.size(); ++piece) {
    const Rect& to = destination[piece];
    const Rect& from = source[piece];
    const float sw = from.right - from.left;
    const float sh = from.bottom - from.top;
    // A source piece with no width or height cannot be tiled (the tile count
    // would be unbounded): it is stretched like a corner.
    if (!tiled[piece] || sw <= 0.0f || sh <= 0.0f) {
      emit(to, from);
      continue;
    }
    const float dw = to.right - to.left;
    const float dh = to.bottom - to.top;
    // A border no larger than its two corners together leaves no room between them, and a tiled
    // piece then emits nothing.
    if (dw <= 0.0f || dh <= 0.0f) continue;
    // Counts a started tile as a whole one: a height of 25 with source pieces of 10 gives 2.5, so
    // j runs over 0, 1 and 2.
    for (int j = 0; static_cast<float>(j) < dh / sh; ++j) {
      const float top = to.top + j * sh;
      const float bottom = std::min(top + sh, to.bottom);
      for (int i = 0; static_cast<float>(i) < dw / sw; ++i) {
        const float left = to.left + i * sw;
        const float right = std::min(left + sw, to.right);
        const Rect tile{left, top, right, bottom};
        // Shortens the source by as much as the tile was clipped, so the last tile is cut off and
        // not squeezed: a 10 wide tile clipped to 5 takes only the first 5 of its source.
        const Rect cut{from.left, from.top, from.right - (left + sw - right), from.bottom - (top + sh - bottom)};
        emit(tile, cut);
      }
    }
  }
}

} // namespace Engine
