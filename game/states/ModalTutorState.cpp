// The modal tutorial tip's state over the play state.
#include "game/states/ModalTutorState.h"

#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/ui/View.h"
#include "game/scene/TooltipManager.h"
#include "game/states/GameEngine.h"
#include "game/states/ModalTutorStateView.h"
#include "host/Sys.h"

namespace {

// Escape acts on its release; key repeats never reach the codes.
constexpr int kEscapeKey = Engine::INPUT_KEY_RELEASED + 1;

} // namespace

ModalTutorState* ModalTutorState::instance() {
  static ModalTutorState state;
  return &state;
}

void ModalTutorState::Create() {
  host::debugOut("ModalTutorState::Create()\n");
  if (view_) return;
  view_.reset(new cModalTutorStateView(nullptr), &Engine::cView::deferredDeleter);
  view_->hide();
  // The state outlives every view: let the view go while the toolkit still stands.
  CGameEngine::instance().addReleaseHook([this] { view_.reset(); });
}

void ModalTutorState::Destroy() {
  host::debugOut("ModalTutorState::Destroy()\n");
  view_.reset();
}

void ModalTutorState::Init() {
  host::debugOut("ModalTutorState::Init()\n");
  Resume();
}

void ModalTutorState::Cleanup() {
  host::debugOut("ModalTutorState::Cleanup()\n");
  // Tips of a level being left are not shown over whatever comes next.
  waiting_.clear();
  if (view_) view_->hide();
}

void ModalTutorState::Pause() {
  host::debugOut("ModalTutorState::Pause()\n");
  if (view_) view_->disable();
  escape_.disconnect();
}

void ModalTutorState::Resume() {
  host::debugOut("ModalTutorState::Resume()\n");
  TooltipManager::instance()->reset();
  if (view_) {
    view_->show();
    view_->enable();
  }
  if (Engine::cInput* input = Engine::getInput()) {
    escape_ = input->connectKey(kEscapeKey, [this] { close(); });
  }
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
