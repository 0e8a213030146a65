// Scroll box: slider placement for Value and the drag that follows the pointer.
#include "engine/ui/ScrollBox.h"

#include <algorithm>

#include "engine/core/FromString.h"
#include "engine/platform/Logic.h"
#include "engine/ui/ScrollSlider.h"

namespace Engine {

cScrollBox::cScrollBox(cView* parent) : cButton(parent), slider_(new cScrollSlider(this)) {}

cScrollBox::~cScrollBox() {
  // The slider goes first: left to the view part, it would be hidden by the
  // control part's teardown and tell a box that is no longer one its drag ended.
  delete slider_;
  slider_ = nullptr;
}

bool cScrollBox::getTrack(float& lo, float& hi) const {
  switch (layout_) {
  case LAYOUT_HORIZONTAL:
    lo = position_.x - size_.x / 2.0f;
    hi = position_.x + size_.x / 2.0f;
    return true;
  case LAYOUT_VERTICAL:
    lo = position_.y - size_.y / 2.0f;
    hi = position_.y + size_.y / 2.0f;
    return true;
  default:
    return false;
  }
}

void cScrollBox::updateSlider() {
  float lo = 0.0f;
  float hi = 0.0f;
  cVector2 place = position_;
  if (getTrack(lo, hi)) {
    // NOTE: Max equal to Min has no place for Value; the low end keeps the
    // slider on the track instead of at a position that is no number.
    const float along = max_ != min_ ? lo + (value_ - min_) / (max_ - min_) * (hi - lo) : lo;
    (layout_ == LAYOUT_HORIZONTAL ? place.x : place.y) = along;
  }
  slider_->setPosition(place);
}

void cScrollBox::update() {
  if (!dragging_) return;
  float lo = 0.0f;
  float hi = 0.0f;
  // Without an axis the pointer means nothing to Value.
  if (!getTrack(lo, hi)) return;
  const cLogic* logic = cLogic::getInstance();
  if (logic == nullptr) return;
  const cVector2& pointer = logic->getMousePosition();
  const float p = std::clamp(layout_ == LAYOUT_HORIZONTAL ? pointer.x : pointer.y, lo, hi);
  // A range or a track of no length leaves one value: Min.
  const float v = (max_ != min_ && hi != lo) ? min_ + (p - lo) / (hi - lo) * (max_ - min_) : min_;
  if (v == value_) return;
  value_ = v;
  valueSignal(v);
  updateSlider();
}

void cScrollBox::loadXML(const XmlNodePtr& node) {
  cButton::loadXML(node);
  loadChildControl(slider_, node, L"Slider");
  fromString(max_, node->getAttribute(L"Max"));
  fromString(min_, node->getAttribute(L"Min"));
  fromString(value_, node->getAttribute(L"Value"));
  fromString(layout_, node->getAttribute(L"Layout"));
  updateSlider();
}

void cScrollBox::press() {
  cButton::press();
  startDrag();
}

void cScrollBox::click() {
  cButton::click();
  endDrag();
}

void cScrollBox::startDrag() {
  if (dragging_) return;
  dragging_ = true;
  dragSignal(true);
}

void cScrollBox::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  dragSignal(false);
}

} // namespace Engine
