// Bobbing arrows beside a point of the level.
#include "game/scene/ArrowHint.h"

#include "engine/core/FloatMath.h"
#include "engine/core/FromString.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Timer.h"

namespace {


} // namespace

cArrowHint::cArrowHint(const Engine::cVector2& anchor, Engine::cView* parent)
    : Engine::cPicture(parent), anchor_(anchor) {}

void cArrowHint::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPicture::loadXML(node);
  Engine::fromString(pointerLeftUp_, node->getAttribute(L"PointerLeftUp"));
  Engine::fromString(pointerRightDown_, node->getAttribute(L"PointerRightDown"));
  Engine::fromString(period_, node->getAttribute(L"PointerPeriod"));
  time_ = 0.0f;
  const Engine::cVector2 screen = Engine::screenSize();
  const bool mirrorX = !(anchor_.x > screen.x * 0.5f);
  const bool mirrorY = !(anchor_.y > screen.y * 0.5f);
  setInverceX(mirrorX);
  setInverceY(mirrorY);
  if (mirrorX) {
    pointerLeftUp_.x = -pointerLeftUp_.x;
    pointerRightDown_.x = -pointerRightDown_.x;
  }
  if (mirrorY) {
    pointerLeftUp_.y = -pointerLeftUp_.y;
    pointerRightDown_.y = -pointerRightDown_.y;
  }
}

void cArrowHint::update() {
  Engine::cPicture::update();
  const Engine::cVector2 middle = anchor_ + (pointerLeftUp_ + pointerRightDown_) * 0.5f;
  // Without a period there is no swing to divide up.
  if (!(period_ > 0.0f)) {
    setPosition(middle);
    return;
  }
  time_ += Engine::scaledFrameTime();
  if (time_ > period_) time_ -= period_;
  const float swing = Engine::sin(Engine::kTwoPi * time_ / period_);
  setPosition(middle + (pointerRightDown_ - pointerLeftUp_) * swing);
}

void cArrowHint::setAnchor(const Engine::cVector2& anchor) {
  anchor_ = anchor;
  time_ = 0.0f;
}
