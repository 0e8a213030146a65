// The text-animated button's label handling; see TextAnimButtonBase.h.
#include "engine/ui/TextAnimButtonBase.h"

namespace Engine {

cTextAnimButtonBase::cTextAnimButtonBase(cView* parent) : cAnimButton(parent), label_(new cButtonLabel(this)) {}

void cTextAnimButtonBase::loadXML(const XmlNodePtr& node) {
  cAnimButton::loadXML(node);
  // The button's own loader has to run first: the label is placed from the button's position and
  // depth, which are read there.
  label_->loadForButton(node, *this, LABEL_DEPTH_OFFSET, useTextPosition_);
  invalidate();
}

void cTextAnimButtonBase::setState(int state) {
  cAnimButton::setState(state);
  // Passed on without a range check; cTextAnimButton tests the range only after this call returns.
  label_->followState(state);
}

void cTextAnimButtonBase::setAlpha(float alpha) {
  cAnimButton::setAlpha(alpha);
  label_->setAlpha(alpha);
}

} // namespace Engine
