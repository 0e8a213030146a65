// The text button and its label; see TextButton.h.
#include "engine/ui/TextButton.h"

#include "engine/core/FromString.h"

namespace Engine {

cTextButton::cTextButton(cView* parent) : cButton(parent), label_(new cTextButtonLabel(this)) {}

cTextButton::cTextButton(const cTextButton& other)
    : cButton(other), useTextPosition_(other.useTextPosition_), label_(new cTextButtonLabel(*other.label_)) {
  label_->setParent(this);
}

void cTextButton::loadXML(const XmlNodePtr& node) {
  cButton::loadXML(node);
  XmlNodePtr text;
  if (node->getChild(L"Text", text)) label_->loadLabel(text);
  fromString(useTextPosition_, node->getAttribute(L"UseTextPosition"));
  if (!useTextPosition_) label_->setPosition(position_);
  label_->setDeep(deep_ + LABEL_DEPTH_OFFSET);
  invalidate();
}

void cTextButton::setState(int state) {
  cButton::setState(state);
  if (state == STATE_HOVER)
    label_->startHover();
  else if (state == STATE_DISABLED || state == STATE_NORMAL || state == STATE_PRESSED)
    label_->stopHover();
}

void cTextButton::setAlpha(float alpha) {
  cButton::setAlpha(alpha);
  label_->setAlpha(alpha);
}

} // namespace Engine
