// The text button and its label; see TextButton.h.
#include "engine/ui/TextButton.h"

namespace Engine {

cTextButton::cTextButton(cView* parent) : cButton(parent), label_(new cTextButtonLabel(this)) {}

cTextButton::cTextButton(const cTextButton& other)
    : cButton(other), useTextPosition_(other.useTextPosition_), label_(new cTextButtonLabel(*other.label_)) {
  // The copied label becomes a child of this button, so the view tree owns it here while the
  // source button keeps its own label.
  label_->setParent(this);
}

void cTextButton::loadXML(const XmlNodePtr& node) {
  cButton::loadXML(node);
  // Runs after the button's loader because the label takes its depth, and by default its position,
  // from the button.
  label_->loadForButton(node, *this, LABEL_DEPTH_OFFSET, useTextPosition_);
  invalidate();
}

void cTextButton::setState(int state) {
  cButton::setState(state);
  label_->followState(state);
}

void cTextButton::setAlpha(float alpha) {
  cButton::setAlpha(alpha);
  label_->setAlpha(alpha);
}

} // namespace Engine
