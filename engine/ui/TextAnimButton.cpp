// The label's state look of the text-animated button; see TextAnimButton.h.
#include "engine/ui/TextAnimButton.h"

namespace Engine {

void cTextAnimButton::setState(int state) {
  cTextAnimButtonBase::setState(state);
  if (state < STATE_DISABLED || state > STATE_PRESSED) return;
  label_->setColor(label_->getStateColor(state));
  label_->setMultiplier(label_->getStateMultiplier(state));
  if (!useTextPosition_) label_->setPosition(position_ + label_->getStateOffset(state));
}

} // namespace Engine
