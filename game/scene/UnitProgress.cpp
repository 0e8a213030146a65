// The progress bar over a working unit.
#include "game/scene/UnitProgress.h"

#include <algorithm>

#include "engine/ui/Control.h"

// Translates between the progress callers give and the value the bar stores: reversed, the stored
// value is the maximum minus the progress, so with a maximum of 10 a progress of 3 is stored as 7
// and read back as 3.
cUnitProgress::cUnitProgress(Engine::cView* parent, bool reversed)
    : Engine::cProgressFloat(parent), substrate_(this), reversed_(reversed) {}

void cUnitProgress::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cProgressFloat::loadXML(node);
  Engine::loadChildControl(&substrate_, node, L"Substrate");
  if (reversed_) setValue(getMaxValue() - getValue());
}

void cUnitProgress::setInverceX(bool inverce) {
  Engine::cProgressFloat::setInverceX(inverce);
  substrate_.setInverceX(inverce);
}

void cUnitProgress::setProgress(float value) {
  const float progress = std::min(value, getMaxValue());
  setValue(reversed_ ? getMaxValue() - progress : progress);
}

float cUnitProgress::getProgress() const { return reversed_ ? getMaxValue() - getValue() : getValue(); }

void cUnitProgress::setMaxProgress(float maximum) {
  // Read before the maximum changes: a reversed 7 of 10 is 3, but against 20 it would read 13.
  const float progress = getProgress();
  setMaxValue(maximum);
  // Reversed, the stored value counts from the maximum: set the progress again.
  setProgress(std::min(progress, maximum));
}
