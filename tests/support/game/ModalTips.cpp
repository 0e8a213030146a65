// The modal tutorial tips of a test's level.
#include "support/game/ModalTips.h"

#include "engine/ui/TextAnimButton.h"
#include "engine/ui/View.h"
#include "game/states/GameEngine.h"
#include "game/states/ModalTutorState.h"
#include "game/states/ModalTutorStateView.h"

namespace test {

ModalTips::ModalTips() { ModalTutorState::instance()->Create(); }

ModalTips::~ModalTips() {
  // Tips shown over a tip still up were pushed over it: pop them all.
  while (CGameEngine::instance().getStateCount() > 0) CGameEngine::instance().popState();
  ModalTutorState::instance()->Destroy();
  Engine::cView::processDeferredDeletes();
}

bool ModalTips::isUp() const {
  const cModalTutorStateView* view = ModalTutorState::instance()->getView();
  return view != nullptr && view->getVisibleFlag() && CGameEngine::instance().getStateCount() > 0;
}

std::wstring ModalTips::close() {
  if (!isUp()) return std::wstring();
  cModalTutorStateView* view = ModalTutorState::instance()->getView();
  const std::wstring text = view->getText();
  view->getOkButton().clickSignal(&view->getOkButton());
  return text;
}

} // namespace test
