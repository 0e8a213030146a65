// The check button's flag and tick; see CheckButton.h.
#include "engine/ui/CheckButton.h"

#include "engine/core/FromString.h"

namespace Engine {

cCheckButton::cCheckButton(cView* parent) : cAnimButton(parent), tick_(new cPicture(this)) {}

void cCheckButton::showTick() {
  if (tick_->getVisibleFlag() != checked_) tick_->setVisible(checked_);
}

void cCheckButton::loadXML(const XmlNodePtr& node) {
  cAnimButton::loadXML(node);
  loadChildControl(tick_, node, L"Tick");
  fromString(checked_, node->getAttribute(L"Checked"));
  tick_->setVisible(checked_);
}

void cCheckButton::update() {
  cAnimButton::update();
  showTick();
}

void cCheckButton::click() {
  cAnimButton::click();
  checked_ = !checked_;
  // The flag is inverted before the signal fires, so a slot that calls isChecked sees the same
  // value it was handed. The tick still shows the old state then, as showTick next runs in update.
  checkedChanged(checked_);
}

} // namespace Engine
