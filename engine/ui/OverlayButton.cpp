// The overlay of the overlay button; see OverlayButton.h.
#include "engine/ui/OverlayButton.h"

#include "engine/core/FromString.h"

namespace Engine {

// Keeps a tint picture in step with a button: loading copies the button's geometry to it, a state
// change shows or hides it together with the button's stencil bit, and rebuilding moves it along.
cColor cOverlayButton::defaultOverlayColor() {
  return cColor(189.0f / 255.0f, 189.0f / 255.0f, 1.0f, 189.0f / 255.0f);
}

cOverlayButton::cOverlayButton(cView* parent) : cButton(parent), overlay_(new cPicture(this)) {}

void cOverlayButton::loadXML(const XmlNodePtr& node) {
  cButton::loadXML(node);
  overlay_->setSize(size_);
  overlay_->setPosition(position_);
  overlay_->setDeep(deep_ + OVERLAY_DEPTH_OFFSET);
  cColor color = defaultOverlayColor();
  // The default goes in first, so a six-digit attribute still ends with an alpha of 189/255.
  fromString(color, node->getAttribute(L"OverlayColor"));
  overlay_->setColor(color);
  overlay_->setRenderType(OVERLAY_RENDER_TYPE);
  overlay_->hide();
}

void cOverlayButton::applyState(int state) {
  cButton::applyState(state);
  if (state == STATE_DISABLED || state == STATE_NORMAL) {
    overlay_->hide();
    // Masking out this one bit leaves the button's other render bits alone.
    setRenderType(renderType_ & ~static_cast<uint32_t>(RT_STENCIL_WRITE));
  } else if (state == STATE_HOVER || state == STATE_PRESSED) {
    overlay_->show();
    setRenderType(renderType_ | RT_STENCIL_WRITE);
  }
}

void cOverlayButton::rebuild() {
  overlay_->setPosition(position_);
  cButton::rebuild();
}

} // namespace Engine
