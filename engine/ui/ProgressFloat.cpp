// The float progress bar; see ProgressFloat.h.
#include "engine/ui/ProgressFloat.h"

#include <utility>

#include "engine/core/FromString.h"

namespace Engine {
namespace {

// Pixel position over the last pixel index: the bar's texture coordinates run
// from the first to the last pixel's edge. A texture of one pixel or less gives 0.
float overLastPixel(float pixels, float size) { return size > 1.0f ? pixels / (size - 1.0f) : 0.0f; }

} // namespace

cProgressFloat::cProgressFloat(cView* parent) : cPicture(parent) {}

cProgressFloat::cProgressFloat(const cProgressFloat& other)
    : cPicture(other), maxValue_(other.maxValue_), currentValue_(other.currentValue_), side_(other.side_) {}

cProgressFloat& cProgressFloat::operator=(const cProgressFloat& other) {
  if (this == &other) return *this;
  cPicture::operator=(other);
  maxValue_ = other.maxValue_;
  currentValue_ = other.currentValue_;
  side_ = other.side_;
  return *this;
}

cProgressFloat::~cProgressFloat() = default;

void cProgressFloat::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  fromString(maxValue_, node->getAttribute(L"ProgressMaxValue"));
  fromString(currentValue_, node->getAttribute(L"ProgressCurrentValue"));
  unsigned side = SIDE_LEFT;
  fromString(side, node->getAttribute(L"Side"));
  setSide(side);
  XmlNodePtr lidNode;
  if (node->getChild(L"Lid", lidNode)) {
    lid_ = new cPicture(this);
    lid_->loadXML(lidNode);
  }
  refresh();
}

void cProgressFloat::setMaxValue(float maxValue) {
  maxValue_ = maxValue;
  refresh();
}

void cProgressFloat::setValue(float value) {
  currentValue_ = value;
  refresh();
}

void cProgressFloat::refresh() {
  dirty_ = true;
  rebuild();
  if (lid_ == nullptr) return;
  // The middle of the moving edge of the finished (turned and placed) quad.
  const cSpriteCorner* c = sprite_.corner;  // top-left, top-right, bottom-left, bottom-right
  auto between = [this](const cSpriteCorner& a, const cSpriteCorner& b) {
    lid_->setPosition((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
  };
  switch (side_) {
    case SIDE_LEFT:
      between(c[0], c[2]);
      break;
    case SIDE_RIGHT:
      between(c[1], c[3]);
      break;
    case SIDE_TOP:
      between(c[0], c[1]);
      break;
    case SIDE_BOTTOM:
      between(c[2], c[3]);
      break;
    default:
      break;  // an unknown side does not move the lid
  }
}

void cProgressFloat::rebuild() {
  if (!dirty_) return;
  animTime_ = normalisedAnimTime(animTime_);
  const unsigned frame = getCurrentFrame();

  float uL, vT, uR, vB;
  cFrameSource* source = cFrameSource::get();
  const TextureFramePtr first = getFrame(0);
  if (first && source != nullptr && source->getGeometry(*first).fromAtlas) {
    // Atlas frame: its own rectangle, untrimmed.
    const cFrameGeometry f = source->getGeometry(*getFrame(frame));
    uL = overLastPixel(f.left, f.textureWidth);
    vT = overLastPixel(f.top, f.textureHeight);
    uR = overLastPixel(f.right, f.textureWidth);
    vB = overLastPixel(f.bottom, f.textureHeight);
  } else {
    // Cell of a texture sheet; tiling does not apply to a bar.
    const float cellW = 1.0f / static_cast<float>(animColumns_);
    const float cellH = 1.0f / static_cast<float>(animRows_);
    uL = static_cast<float>(frame % animColumns_) * cellW;
    vT = static_cast<float>(frame / animColumns_) * cellH;
    uR = uL + cellW;
    vB = vT + cellH;
  }
  if (inverceX_) std::swap(uL, uR);
  if (inverceY_) std::swap(vT, vB);
  // Signed spans of the rectangle as it is stored: a mirrored bar cuts its
  // texture from the mirrored side, so the cut stays inside the frame.
  const float spanU = uR - uL;
  const float spanV = vB - vT;

  const float w = size_.x;
  const float h = size_.y;
  float left = -w / 2.0f, right = w / 2.0f, top = -h / 2.0f, bottom = h / 2.0f;

  if (currentValue_ > maxValue_) currentValue_ = maxValue_;
  if (currentValue_ < 0.0f) currentValue_ = 0.0f;
  float part = currentValue_ / maxValue_;
  if (!(part > 0.0f)) part = 0.0f;  // also a maximum of 0 (0 / 0)
  if (part > 1.0f) part = 1.0f;
  const float rest = 1.0f - part;

  switch (side_) {
    case SIDE_LEFT:
      uL += spanU * rest;
      left += w * rest;
      break;
    case SIDE_RIGHT:
      uR -= spanU * rest;
      right -= w * rest;
      break;
    case SIDE_TOP:
      vT += spanV * rest;
      top += h * rest;
      break;
    case SIDE_BOTTOM:
      vB -= spanV * rest;
      bottom -= h * rest;
      break;
    default:
      break;  // an unknown side shows the whole bar
  }
  sprite_.uStart = uL;
  sprite_.vStart = vT;
  sprite_.uEnd = uR;
  sprite_.vEnd = vB;

  placeCorners(sprite_, left, top, right, bottom, packColor(color_.r, color_.g, color_.b, color_.a * getFadeAlpha()));
  dirty_ = false;
}

} // namespace Engine
