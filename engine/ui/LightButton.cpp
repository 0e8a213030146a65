// The light of the light button; see LightButton.h.
#include "engine/ui/LightButton.h"

#include "engine/core/FromString.h"

namespace Engine {

// Keeps a child picture as a copy of the button's look. applyState shows or hides it with the
// button's state, and rebuild copies the look again while the light is visible and the button is
// dirty.
cLightButton::cLightButton(cView* parent) : cButton(parent), light_(new cPicture(this)) {}

void cLightButton::syncLight(bool withPosition) {
  light_->assign(*this);
  if (withPosition) light_->setPosition(position_);
  light_->setSize(size_);
  light_->setInverceX(inverceX_);
  light_->setInverceY(inverceY_);
  light_->setAlpha(0.7f * getAlpha());
  light_->setFrame(getCurrentFrame());
  light_->invalidate();
}

void cLightButton::loadXML(const XmlNodePtr& node) {
  cButton::loadXML(node);
  fromString(disableLight_, node->getAttribute(L"DisableLight"));
  if (!disableLight_) {
    syncLight(false);
    light_->setRenderType(LIGHT_RENDER_TYPE);
    light_->setDeep(deep_ + LIGHT_DEPTH_OFFSET);
  }
  light_->hide();
}

void cLightButton::applyState(int state) {
  cButton::applyState(state);
  // States other than the four named here leave the light as it is. With disableLight_ set, hover
  // and pressed do too, so it stays hidden after loadXML.
  if (state == STATE_DISABLED || state == STATE_NORMAL) {
    light_->hide();
  } else if ((state == STATE_HOVER || state == STATE_PRESSED) && !disableLight_) {
    light_->show();
    syncLight(true);
  }
}

void cLightButton::rebuild() {
  if (light_->getVisibleFlag() && dirty_) syncLight(false);
  cButton::rebuild();
}

} // namespace Engine
