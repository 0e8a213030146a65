// Scroll box slider: hands its press, release and hiding to its box's drag.
#include "engine/ui/ScrollSlider.h"

#include "engine/ui/ScrollBox.h"

namespace Engine {

cScrollSlider::cScrollSlider(cScrollBox* box) : cButton(box), box_(box) {}

void cScrollSlider::press() {
  cButton::press();
  box_->startDrag();
}

void cScrollSlider::click() {
  cButton::click();
  box_->endDrag();
}

void cScrollSlider::onHidden() {
  box_->endDrag();
  cButton::onHidden();
}

} // namespace Engine
