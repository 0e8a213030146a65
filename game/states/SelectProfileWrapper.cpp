// The main menu's profile panel; see SelectProfileWrapper.h.
#include "game/states/SelectProfileWrapper.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/ui/Control.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/YesNo.h"

cSelectProfileWrapper::cSelectProfileWrapper(bool exitHidden, bool loadNow)
    : Engine::cSelectProfile(exitHidden, loadNow) {}

cSelectProfileWrapper::~cSelectProfileWrapper() { delete question_; }

void cSelectProfileWrapper::onOk(Engine::cView* /*sender*/) {
  const std::wstring name = getNameEdit()->getText();
  if (name.empty()) return;
  delete Engine::getProfiles();
  new Engine::cProfiles(name);
  leave(okCallback);
}

void cSelectProfileWrapper::onDelete(Engine::cView* /*sender*/) {
  // The question is made first, so one that cannot be loaded leaves the panel in use.
  auto* question = new Engine::cYesNo(nullptr, nullptr);
  delete question_;
  question_ = question;
  disable();
  confirm_ = getStringConfirm();
  question->setYesCallback(&cSelectProfileWrapper::answerYes);
  question->setNoCallback(&cSelectProfileWrapper::answerNo);
  question->setText(confirm_);
  question->show();
  question->enable();
}

void cSelectProfileWrapper::forget(Engine::cYesNo* dialog) {
  auto* panel = dynamic_cast<cSelectProfileWrapper*>(getInstance());
  if (panel != nullptr && panel->question_ == dialog) panel->question_ = nullptr;
}

void cSelectProfileWrapper::answerYes(Engine::cYesNo* dialog) {
  forget(dialog);
  confirmDelete(dialog);
}

void cSelectProfileWrapper::answerNo(Engine::cYesNo* dialog) {
  forget(dialog);
  declineDelete(dialog);
}

void cSelectProfileWrapper::onExit(Engine::cView* /*sender*/) {
  if (getUserList()->getItemCount() == 0) return;
  Engine::cTextAnimButton* exit = getExitButton();
  if (!exit->isEnabled() || !exit->isVisible()) return;
  leave(cancelCallback);
}

void cSelectProfileWrapper::onCancel(Engine::cView* /*sender*/) {
  if (getUserList()->getItemCount() == 0) return;
  leave(cancelCallback);
}

void cSelectProfileWrapper::leave(Callback callback) {
  disable();
  if (callback != nullptr) callback();
  hide();
}

void cSelectProfileWrapper::liftTo(float depth) {
  std::vector<Engine::cControl*> controls;
  float lowest = std::numeric_limits<float>::max();
  for (Engine::cView* child : getChildren()) {
    if (auto* control = dynamic_cast<Engine::cControl*>(child)) {
      controls.push_back(control);
      lowest = std::min(lowest, control->getDeep());
    }
  }
  if (controls.empty() || lowest >= depth) return;
  const float lift = depth - lowest;
  for (Engine::cControl* control : controls) control->setDeep(control->getDeep() + lift);
}
