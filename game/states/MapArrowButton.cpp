// An arrow of the level map; see MapArrowButton.h.
#include "game/states/MapArrowButton.h"

cMapArrowButton::cMapArrowButton(Engine::cView* parent) : Engine::cAnimButton(parent) {}

void cMapArrowButton::setPageOpen(bool open) {
  open ? enable() : disable();
  // A change of the own flag under a disabled map changes no state: the look follows here.
  applyState(getState());
}

void cMapArrowButton::applyState(int state) {
  Engine::cAnimButton::applyState(state == STATE_DISABLED && isPageOpen() ? STATE_NORMAL : state);
}
