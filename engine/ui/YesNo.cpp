// The yes/no dialog; see YesNo.h.
#include "engine/ui/YesNo.h"

#include "engine/core/FromString.h"
#include "engine/platform/Input.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/TextAnimButton.h"

namespace Engine {

// Puts a question to the player and routes a click or key release to onYes() or onNo(), which
// disable the dialog before calling the matching callback. Enabling disables the view behind and
// connects the keys; disabling undoes both through release(), which the destructor shares.
// onShown() loads the pause that update() counts down.
cYesNo::cYesNo(cView* behind, const char* layoutPath)
    : cPopupPanel(nullptr),
      yesButton_(new cTextAnimButton(this)),
      noButton_(new cTextAnimButton(this)),
      text_(new cMultiText(this)),
      behind_(behind) {
  // The click connections live as long as the buttons.
  yesButton_->connectClick([this] { onYes(); });
  noButton_->connectClick([this] { onNo(); });
  if (cResourceManager* resources = getResourceManager())
    loadXML(resources->getDocument(layoutPath != nullptr ? layoutPath : DEFAULT_LAYOUT, false));
}

cYesNo::~cYesNo() {
  // A dialog queued for deletion while enabled has lost its flags without the
  // disable hook; the view behind is given back either way.
  if (isEnabled() || holdingBehind_) release();
}

void cYesNo::loadXML(const XmlNodePtr& node) {
  cPopupPanel::loadXML(node);
  if (!node) return;
  fromString(pauseYes_, node->getAttribute(L"PauseYes"));
  loadChildControl(yesButton_, node, L"YesButton");
  loadChildControl(noButton_, node, L"NoButton");
  loadChildControl(text_, node, L"Text");
}

void cYesNo::setText(const std::wstring& text) { text_->setText(text, true); }

void cYesNo::remove(cYesNo* dialog) { deleteLater(dialog); }

void cYesNo::onYes() {
  // Runs before the callback, so the view behind is enabled and the keys are disconnected by the
  // time the callback acts.
  disable();
  fadeOutAndDelete();
  if (yesCallback_ != nullptr) yesCallback_(this);
}

void cYesNo::onNo() {
  disable();
  hide();
  if (noCallback_ != nullptr) noCallback_(this);
}

void cYesNo::update() {
  cPopupPanel::update();
  // Repeated each step because other code may enable the view behind while the dialog is up.
  if (behind_ != nullptr && isLive(behind_) && behind_->isEnabled()) {
    behind_->disable();
    holdingBehind_ = true;
  }
  if (pauseYes_ == 0.0f) return;
  pauseTime_ -= scaledFrameTime();
  // With PauseYes 1 and steps of 0.5 the count goes 0.5, 0, -0.5: zero still blocks, so the third
  // step enables the button. The reset to -0.1 then keeps the count just below zero instead of
  // falling further.
  if (pauseTime_ >= 0.0f) {
    yesButton_->disable();
  } else {
    pauseTime_ = -0.1f;
    yesButton_->enable();
  }
}

void cYesNo::onShown() {
  cPopupPanel::onShown();
  pauseTime_ = pauseYes_;
}

void cYesNo::onEnable() {
  cPopupPanel::onEnable();
  if (behind_ != nullptr && isLive(behind_)) {
    behind_->disable();
    holdingBehind_ = true;
  }
  if (cInput* input = getInput()) {
    enterKey_ = input->connectKey(keyReleased(KEY_ENTER), [this] { onYes(); });
    spaceKey_ = input->connectKey(keyReleased(KEY_SPACE), [this] { onYes(); });
    escapeKey_ = input->connectKey(keyReleased(KEY_ESCAPE), [this] { onNo(); });
  }
}

void cYesNo::onDisable() {
  cPopupPanel::onDisable();
  release();
}

void cYesNo::release() {
  // behind_ is not owned and may be deleted first, hence the isLive() test.
  if (behind_ != nullptr && isLive(behind_)) behind_->enable();
  holdingBehind_ = false;
  enterKey_.disconnect();
  spaceKey_.disconnect();
  escapeKey_.disconnect();
}

} // namespace Engine
