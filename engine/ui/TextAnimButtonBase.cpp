// The text-animated button's label handling; see TextAnimButtonBase.h.
#include "engine/ui/TextAnimButtonBase.h"

#include "engine/core/FromString.h"

namespace Engine {

cTextAnimButtonBase::cTextAnimButtonBase(cView* parent) : cAnimButton(parent), label_(new cButtonLabel(this)) {}

void cTextAnimButtonBase::loadXML(const XmlNodePtr& node) {
  cAnimButton::loadXML(node);
  XmlNodePtr text;
  if (node->getChild(L"Text", text)) label_->loadLabel(text);
  fromString(useTextPosition_, node->getAttribute(L"UseTextPosition"));
  if (!useTextPosition_) label_->setPosition(position_);
  label_->setDeep(deep_ + LABEL_DEPTH_OFFSET);
  invalidate();
}

void cTextAnimButtonBase::setState(int state) {
  cAnimButton::setState(state);
  if (state == STATE_HOVER)
    label_->startHover();
  else if (state == STATE_DISABLED || state == STATE_NORMAL || state == STATE_PRESSED)
    label_->stopHover();
}

void cTextAnimButtonBase::setAlpha(float alpha) {
  cAnimButton::setAlpha(alpha);
  label_->setAlpha(alpha);
}

} // namespace Engine
