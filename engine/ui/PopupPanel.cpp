// The popup panel's fades; see PopupPanel.h.
#include "engine/ui/PopupPanel.h"

#include <algorithm>

#include "engine/core/FromString.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"

namespace Engine {
namespace {

// The part of a fade of duration seconds still to run when remaining seconds
// are left, 0 to 1. A fade without length (0 or less) has nothing left, so
// reversing it starts the other fade from its far end instead of dividing by 0.
float leftOver(float remaining, float duration) {
  if (!(duration > 0.0f)) return 0.0f;
  return std::clamp(remaining / duration, 0.0f, 1.0f);
}

} // namespace

cPopupPanel::cPopupPanel(cView* parent) : cPanel(parent) {}

cPopupPanel::~cPopupPanel() = default;

void cPopupPanel::loadXML(const XmlNodePtr& node) {
  cPanel::loadXML(node);
  if (!node) return;
  fromString(showTime_, node->getAttribute(L"ShowTime"));
  fromString(hideTime_, node->getAttribute(L"HideTime"));
}

void cPopupPanel::onHidden() {
  cPanel::onHidden();
  state_ = STATE_IDLE;
}

void cPopupPanel::onPopupHidden() { hide(); }

void cPopupPanel::setLevel(float level) {
  level_ = std::clamp(level, 0.0f, 1.0f);
  setAlphaBelow(*this, level_);
}

void cPopupPanel::showPopup() {
  show();
  switch (state_) {
  case STATE_SHOWING:
    break;
  case STATE_HIDING:
  case STATE_CLOSING:
    remaining_ = (1.0f - leftOver(remaining_, hideTime_)) * showTime_;
    state_ = STATE_SHOWING;
    break;
  case STATE_IDLE:
    remaining_ = showTime_;
    setLevel(0.0f);
    state_ = STATE_SHOWING;
    break;
  }
}

void cPopupPanel::hidePopup() { startFadeOut(STATE_HIDING, level_ * hideTime_); }

void cPopupPanel::closePopup() { startFadeOut(STATE_CLOSING, hideTime_); }

void cPopupPanel::startFadeOut(eState target, float fromIdle) {
  switch (state_) {
  case STATE_SHOWING:
    remaining_ = (1.0f - leftOver(remaining_, showTime_)) * hideTime_;
    break;
  case STATE_HIDING:
  case STATE_CLOSING:
    break;  // a running fade-out keeps its time and only changes its ending
  case STATE_IDLE:
    remaining_ = fromIdle;
    break;
  }
  state_ = target;
}

void cPopupPanel::update() {
  cPanel::update();
  if (state_ == STATE_IDLE) return;
  remaining_ -= scaledFrameTime();
  if (remaining_ <= 0.0f) {
    // The state is idle before a hook runs, so a hook may start the next fade.
    const eState ended = state_;
    state_ = STATE_IDLE;
    switch (ended) {
    case STATE_SHOWING:
      setLevel(1.0f);
      onPopupShown();
      break;
    case STATE_HIDING:
      setLevel(0.0f);
      onPopupHidden();
      break;
    case STATE_CLOSING:
      disable();
      deleteLater(this);
      break;
    case STATE_IDLE:
      break;
    }
    return;
  }
  if (state_ == STATE_SHOWING)
    setLevel(1.0f - leftOver(remaining_, showTime_));
  else
    setLevel(leftOver(remaining_, hideTime_));
}

} // namespace Engine
