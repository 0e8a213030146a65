// The pointer tip's panel.
#include "game/scene/TutorTipView.h"

#include "engine/core/FloatMath.h"
#include "engine/core/FromString.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/MultiText.h"
#include "game/model/TutorialTip.h"
#include "game/model/Unit.h"
#include "game/scene/UnitView.h"

using Engine::cVector2;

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
}

void cTutorTipView::setTip(const TutorialTip& tip) {
  swingTime_ = 0.0f;
  text_ = tip.text;
  textArea_->setText(text_, false);
  textArea_->update();
  const UnitPtr unit = tip.getUnit();
  const cUnitView* view = unit ? unit->getView() : nullptr;
  if (view == nullptr) {
    placeAt(tip.target);
  } else if (tip.eventType == 4) {
    const Engine::cLightButton* button = view->getUpgradeButton();
    placeAt(button != nullptr ? button->getPosition() : view->getPosition());
  } else {
    placeAt(tip.target == cVector2(0, 0) ? view->getPosition() : tip.target);
  }
  pointer_->show();
  show();
}

void cTutorTipView::placeAt(const cVector2& point) {
  const cVector2 screen = Engine::screenSize();
  const cVector2& size = getSize();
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
  if (!pointer_->isVisible()) return;
  const cVector2 middle = getPosition() + (swingStart_ + swingEnd_) * 0.5f;
  // Without a period there is no swing to divide up.
  if (!(period_ > 0.0f)) {
    pointer_->setPosition(middle);
    return;
  }
  swingTime_ += Engine::scaledFrameTime();
  if (swingTime_ > period_) swingTime_ -= period_;
  pointer_->setPosition(middle + (swingEnd_ - swingStart_) * Engine::sin(Engine::kTwoPi * swingTime_ / period_));
}
