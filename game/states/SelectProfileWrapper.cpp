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

namespace {

std::vector<Engine::cControl*> childControls(const Engine::cView& view) {
  std::vector<Engine::cControl*> controls;
  for (Engine::cView* child : view.getChildren()) {
    if (auto* control = dynamic_cast<Engine::cControl*>(child)) controls.push_back(control);
  }
  return controls;
}

// Raises every child control of view by one amount, so the lowest lies at
// depth; controls already at or above it stay.
void liftControls(Engine::cView& view, float depth) {
  const std::vector<Engine::cControl*> controls = childControls(view);
  float lowest = std::numeric_limits<float>::max();
  for (const Engine::cControl* control : controls) lowest = std::min(lowest, control->getDeep());
  if (controls.empty() || lowest >= depth) return;
  const float lift = depth - lowest;
  for (Engine::cControl* control : controls) control->setDeep(control->getDeep() + lift);
}

// The depth of view's topmost child control (0 without any).
float topDepth(const Engine::cView& view) {
  float highest = 0.0f;
  for (const Engine::cControl* control : childControls(view)) highest = std::max(highest, control->getDeep());
  return highest;
}

} // namespace

cSelectProfileWrapper::cSelectProfileWrapper(bool exitHidden, bool loadNow)
    : Engine::cSelectProfile(exitHidden, loadNow) {}

cSelectProfileWrapper::~cSelectProfileWrapper() { delete question_; }

void cSelectProfileWrapper::onOk(Engine::cView* /*sender*/) {
  const std::wstring name = getTypedName();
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
  confirm_ = getDeleteQuestion();
  question->setYesCallback(&cSelectProfileWrapper::answerYes);
  question->setNoCallback(&cSelectProfileWrapper::answerNo);
  question->setText(confirm_);
  // The question's layout has depths of its own, far under the panel that its
  // dialog state lifted: it goes just above the panel's topmost control.
  liftControls(*question, topDepth(*this) + 1.0f);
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

void cSelectProfileWrapper::liftTo(float depth) { liftControls(*this, depth); }

