// State frames of the animated button; see AnimButton.h.
#include "engine/ui/AnimButton.h"

#include "engine/core/FromString.h"

namespace Engine {

// Shows each button state as one still frame: loading reads four frame numbers from the layout,
// and applyState moves the animation to the number stored for the given state.
cAnimButton::cAnimButton(cView* parent) : cButtonPrototype(parent) {}

void cAnimButton::loadXML(const XmlNodePtr& node) {
  cButtonPrototype::loadXML(node);
  fromString(normalFrame_, node->getAttribute(L"frame_normal"));
  fromString(pressedFrame_, node->getAttribute(L"frame_pressed"));
  fromString(hoverFrame_, node->getAttribute(L"frame_hover"));
  fromString(disabledFrame_, node->getAttribute(L"frame_disabled"));
  // Playback stays off so that the running animation cannot move the picture away from the frame
  // picked for the state.
  setPlayAnimation(false);
  setState(isEnabled() ? STATE_NORMAL : STATE_DISABLED);
}

void cAnimButton::applyState(int state) {
  switch (state) {
  case STATE_DISABLED: setFrame(disabledFrame_); break;
  case STATE_NORMAL: setFrame(normalFrame_); break;
  case STATE_HOVER: setFrame(hoverFrame_); break;
  case STATE_PRESSED: setFrame(pressedFrame_); break;
  default: break;
  }
}

} // namespace Engine
