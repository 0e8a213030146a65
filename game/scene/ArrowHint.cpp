// Bobbing arrows beside a point of the level.
#include "game/scene/ArrowHint.h"

#include "engine/core/FromString.h"
#include "game/scene/PointerSwing.h"

// Swings a picture between two offsets from an anchor. Loading reads the ends and period and turns
// both ends to suit the anchor. Each update advances the time, then computes the position afresh
// from the anchor.
cArrowHint::cArrowHint(const Engine::cVector2& anchor, Engine::cView* parent)
    : Engine::cPicture(parent), anchor_(anchor) {}

void cArrowHint::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPicture::loadXML(node);
  Engine::fromString(pointerLeftUp_, node->getAttribute(L"PointerLeftUp"));
  Engine::fromString(pointerRightDown_, node->getAttribute(L"PointerRightDown"));
  Engine::fromString(period_, node->getAttribute(L"PointerPeriod"));
  time_ = 0.0f;
  // Comes after both ends are read, since it may mirror them.
  PointerSwing::faceMiddle(anchor_, *this, pointerLeftUp_, pointerRightDown_);
}

void cArrowHint::update() {
  Engine::cPicture::update();
  if (period_ > 0.0f) PointerSwing::advance(time_, period_);
  setPosition(PointerSwing::place(anchor_, pointerLeftUp_, pointerRightDown_, period_, time_));
}

// The picture itself moves at the next update.
void cArrowHint::setAnchor(const Engine::cVector2& anchor) {
  anchor_ = anchor;
  time_ = 0.0f;
}
