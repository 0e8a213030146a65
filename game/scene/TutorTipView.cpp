// The pointer tip's panel.
#include "game/scene/TutorTipView.h"

#include <algorithm>

#include "engine/core/FromString.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Text.h"
#include "game/model/TutorialTip.h"
#include "game/model/Unit.h"
#include "game/scene/PointerSwing.h"
#include "game/scene/UnitView.h"

using Engine::cVector2;

namespace {

// Points of panel above and below a fitted tip's text.
constexpr float kTextMargin = 20.0f;

} // namespace

cTutorTipView::cTutorTipView(Engine::cView* parent)
    : Engine::cPicture(parent), textArea_(new Engine::cMultiText(this)), pointer_(new Engine::cPicture(this)) {}

void cTutorTipView::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPicture::loadXML(node);
  Engine::loadChildControl(textArea_, node, L"Text");
  Engine::loadChildControl(pointer_, node, L"Pointer");
  Engine::fromString(leftUp_, node->getAttribute(L"PointerLeftUp"));
  Engine::fromString(rightDown_, node->getAttribute(L"PointerRightDown"));
  Engine::fromString(period_, node->getAttribute(L"PointerPeriod"));
  Engine::fromString(offset_, node->getAttribute(L"Offset"));
  // Kept because fitToText() overwrites the size and the swing ends; each fit starts from these
  // values, so a short tip doesn't shrink the panel for the longer one after it.
  layoutSize_ = getSize();
  layoutLeftUp_ = leftUp_;
  layoutRightDown_ = rightDown_;
}

void cTutorTipView::fitToText() {
  if (!fitsItsText()) return;
  size_t lines = 0;
  // Only visible lines count, so hidden line objects add no height.
  for (const Engine::cText* line : textArea_->getLines()) lines += line->getVisibleFlag() ? 1 : 0;
  if (lines == 0) return;
  // Three lines at a spacing of 30 need 90 + 40 = 130 points. A layout height of 200 then shrinks
  // to 130, while one of 100 stays at 100.
  const float height = static_cast<float>(lines) * textArea_->getInterlinear() + 2.0f * kTextMargin;
  setSize(cVector2(layoutSize_.x, std::min(layoutSize_.y, height)));
  // The swing ends lie at the panel's corner: they come in with its edge.
  const float lift = (layoutSize_.y - getSize().y) / 2.0f;
  // The ends are relative to the panel's centre, so they move by half the height lost: from 200 to
  // 130 that is 35.
  leftUp_ = layoutLeftUp_ + cVector2(0.0f, lift);
  rightDown_ = layoutRightDown_ + cVector2(0.0f, lift);
}

// The order matters: the text is laid out first because fitToText() counts its lines, and the fit
// comes before placeAt(), which reads the new size and swing ends.
void cTutorTipView::setTip(const TutorialTip& tip) {
  swingTime_ = 0.0f;
  text_ = tip.text;
  textArea_->setText(text_, false);
  textArea_->update();
  fitToText();
  const UnitPtr unit = tip.getUnit();
  const cUnitView* view = unit ? unit->getView() : nullptr;
  if (view == nullptr) {
    placeAt(tip.target);
  } else if (tip.eventType == 4) {
    const Engine::cLightButton* button = view->getUpgradeButton();
    placeAt(button != nullptr ? button->getPosition() : view->getPosition());
  } else {
    // A target of exactly (0, 0) means that none was given, so a tip whose unit has a view can't
    // point at that corner.
    placeAt(tip.target == cVector2(0, 0) ? view->getPosition() : tip.target);
  }
  // Follows placeAt() because it copies the panel's final centre.
  if (fitsItsText()) textArea_->setPosition(getPosition());
  pointer_->show();
  show();
}

void cTutorTipView::placeAt(const cVector2& point) {
  point_ = point;
  const cVector2 screen = Engine::screenSize();
  const cVector2& size = getSize();
  // Copied afresh on each call and mirrored only in the copies, so repeated placing can't flip the
  // loaded ends back and forth.
  swingStart_ = leftUp_;
  swingEnd_ = rightDown_;
  cVector2 place;
  if (point.x <= screen.x / 2) {
    pointer_->setInverceX(false);
    place.x = point.x + size.x / 2 + offset_.x;
  } else {
    pointer_->setInverceX(true);
    place.x = point.x - size.x / 2 - offset_.x;
    swingStart_.x = -swingStart_.x;
    swingEnd_.x = -swingEnd_.x;
  }
  if (point.y <= screen.y / 2) {
    pointer_->setInverceY(false);
    place.y = point.y + size.y / 2 + offset_.y;
  } else {
    pointer_->setInverceY(true);
    place.y = point.y - size.y / 2 - offset_.y;
    swingStart_.y = -swingStart_.y;
    swingEnd_.y = -swingEnd_.y;
  }
  setPosition(place);
}

void cTutorTipView::update() {
  Engine::cPicture::update();
  // While the pointer is hidden the swing time stands still as well.
  if (!pointer_->isVisible()) return;
  if (period_ > 0.0f) PointerSwing::advance(swingTime_, period_);
  // Worked out from the panel's current position every frame, so the pointer follows a panel that
  // has moved.
  pointer_->setPosition(PointerSwing::place(getPosition(), swingStart_, swingEnd_, period_, swingTime_));
}
