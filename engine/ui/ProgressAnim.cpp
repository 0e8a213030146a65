// The value-carrying picture; see ProgressAnim.h.
#include "engine/ui/ProgressAnim.h"

#include "engine/core/FromString.h"

namespace Engine {

// Adds a maximum and a current value to a picture's loaded attributes.
cProgressAnim::cProgressAnim(cView* parent) : cPicture(parent) {}

cProgressAnim::~cProgressAnim() = default;

void cProgressAnim::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  // Both values are stored as read, so the current one may exceed the maximum.
  fromString(maxValue_, node->getAttribute(L"ProgressMaxValue"));
  fromString(currentValue_, node->getAttribute(L"ProgressCurrentValue"));
  dirty_ = true;
}

} // namespace Engine
