// The modal tutorial tip's state over the play state.
#include "game/states/ModalTutorState.h"

#include "game/states/GameEngine.h"

ModalTutorState* ModalTutorState::instance() {
  static ModalTutorState state;
  return &state;
}

void ModalTutorState::showTip(const TutorialTip& tip) {
  // A tip is up while the state is pushed and its view shows.
  if (CGameEngine::instance().hasState(this) && view_ && view_->getVisibleFlag()) {
    waiting_.push_back(tip);
    return;
  }
  CGameEngine::instance().pushState(this);
  if (view_) view_->setTip(tip);
}

void ModalTutorState::close() {
  if (!waiting_.empty()) {
    const TutorialTip next = waiting_.front();
    waiting_.pop_front();
    if (view_) view_->setTip(next);
    return;
  }
  CGameEngine::instance().popState();
  Pause();
  if (view_) view_->hide();
}
