// A page button of the level map; see MapPageButton.h.
#include "game/states/MapPageButton.h"

#include "engine/core/FromString.h"
#include "engine/platform/Timer.h"
#include "game/states/Map.h"

// Drives a page button's size and frame from its scale change, its page lock and the button state.
// Selecting or unselecting only records a direction and the time left; update then moves the scale
// by the frame time and resizes the button. The frame choice reads the same scale, and a click
// outside a page slide hands the page index to the map.
cMapPageButton::cMapPageButton(unsigned pageIndex, Engine::cView* parent)
    : Engine::cAnimButton(parent), pageIndex_(pageIndex) {}

cMapPageButton::~cMapPageButton() = default;

void cMapPageButton::loadXML(const Engine::XmlNodePtr& node) {
  Engine::fromString(selectScale_, node->getAttribute(L"SelectScale"));
  Engine::fromString(unselectScale_, node->getAttribute(L"UnselectScale"));
  Engine::fromString(scaleTime_, node->getAttribute(L"ScaleTime"));
  Engine::cAnimButton::loadXML(node);
  // Taken once the button's own loader has run. Later sizes are multiples of this one, so steps do
  // not compound: a width of 100 at scale 0.8 gives 80.
  baseSize_ = getSize();
  scale_ = unselectScale_;
  applyScale();
}

void cMapPageButton::applyScale() { setSize(Engine::cVector2(baseSize_.x * scale_, baseSize_.y * scale_)); }

void cMapPageButton::startScaling(int state, float target) {
  scaleState_ = state;
  const float range = selectScale_ - unselectScale_;
  // Equal scales (or a button never loaded) would divide by zero.
  if (range == 0.0f) {
    timeLeft_ = 0.0f;
    return;
  }
  const float distance = state == GROWING ? target - scale_ : scale_ - target;
  // Speed is the full range over scaleTime_, so a change begun midway takes less time: scales 1.0
  // and 1.2 with 0.5 s give 0.4 per second, and growing from 1.1 takes 0.25 s.
  timeLeft_ = distance / (range / scaleTime_);
}

void cMapPageButton::select() { startScaling(GROWING, selectScale_); }

void cMapPageButton::unselect() { startScaling(SHRINKING, unselectScale_); }

void cMapPageButton::update() {
  Engine::cAnimButton::update();
  if (scaleState_ == AT_REST) return;
  const float dt = Engine::scaledFrameTime();
  const float sign = scaleState_ == GROWING ? 1.0f : -1.0f;
  timeLeft_ -= dt;
  if (timeLeft_ > 0.0f) {
    scale_ += sign * (selectScale_ - unselectScale_) * dt / scaleTime_;
  } else {
    timeLeft_ = 0.0f;
    // Assigned, not summed, so that the exact comparison with selectScale_ in chooseFrame holds at
    // rest.
    scale_ = scaleState_ == GROWING ? selectScale_ : unselectScale_;
    scaleState_ = AT_REST;
  }
  applyScale();
}

int cMapPageButton::chooseFrame(int state) const {
  if (state < STATE_DISABLED || state > STATE_PRESSED) return -1;
  const bool selectedLook = scaleState_ == GROWING || scale_ == selectScale_;
  if (selectedLook) {
    return static_cast<int>(state == STATE_DISABLED && locked_ ? getDisabledFrame() : getNormalFrame());
  }
  if (locked_) return static_cast<int>(getDisabledFrame());
  switch (state) {
  case STATE_HOVER: return static_cast<int>(getHoverFrame());
  case STATE_PRESSED: return static_cast<int>(getPressedFrame());
  default: return static_cast<int>(getNormalFrame());
  }
}

void cMapPageButton::applyState(int state) {
  const int frame = chooseFrame(state);
  if (frame >= 0) setFrame(static_cast<unsigned>(frame));
}

void cMapPageButton::click() {
  cMap* map = cMap::instance();
  const bool sliding = map != nullptr && map->isTransitioning();
  const bool sounds = soundsEnabled();
  // During a slide the base click still runs, only muted; the earlier setting is put back
  // afterwards.
  if (sliding) setSoundsEnabled(false);
  Engine::cAnimButton::click();
  if (sliding) {
    setSoundsEnabled(sounds);
    return;
  }
  select();
  if (map != nullptr) map->setPage(static_cast<int>(pageIndex_));
}
