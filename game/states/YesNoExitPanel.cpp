// The main menu's exit question; see YesNoExitPanel.h.
#include "game/states/YesNoExitPanel.h"

#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextAnimButton.h"

// Asks the exit question while its Yes button dodges the cursor. Each update() first moves Yes
// through drift(), then picks the face from the buttons' states. The layout must be loaded before
// yesHome_ is recorded, because drift() and showAndReset() both work from that position. Either
// button hides the panel, and connectYes() adds what a Yes leads to. The keys stay connected while
// the panel is hidden, so press() checks that it may act.
cYesNoExitPanel::cYesNoExitPanel(Engine::cView* parent)
    : Engine::cComposite(parent),
      yes_(new Engine::cTextAnimButton(this)),
      no_(new Engine::cTextAnimButton(this)) {
  for (Engine::cPicture& logo : logos_) logo.setParent(this);
  loadXML(Engine::requireDocument(LAYOUT, "cYesNoExitPanel"));
  yesHome_ = yes_->getPosition();
  yes_->connectClick([this] { hide(); });
  no_->connectClick([this] { hide(); });
  if (Engine::cInput* input = Engine::getInput()) {
    enterKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ENTER), [this] { press(yes_); });
    escapeKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { press(no_); });
  }
  showLogo(LOGO_NORMAL);
}

// The faces are members: each leaves the view tree as it goes, before the
// composite deletes its remaining children.
cYesNoExitPanel::~cYesNoExitPanel() {
  enterKey_.disconnect();
  escapeKey_.disconnect();
}

void cYesNoExitPanel::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(node);
  Engine::loadChildControl(yes_, node, L"YesButton");
  Engine::loadChildControl(no_, node, L"NoButton");
  Engine::loadChildControl(&logos_[LOGO_NORMAL], node, L"LogoNormal");
  Engine::loadChildControl(&logos_[LOGO_GLOOMY], node, L"LogoGloomy");
  Engine::loadChildControl(&logos_[LOGO_GLAD], node, L"LogoGlad");
}

void cYesNoExitPanel::update() {
  // Yes holds still once the cursor is over it, so a caught button can be clicked.
  if (isInteractive() && yes_->getState() != STATE_HOVER) drift();
  if (yes_->getState() == STATE_HOVER) {
    showLogo(LOGO_GLOOMY);
  } else if (no_->getState() == STATE_HOVER) {
    showLogo(LOGO_GLAD);
  } else {
    showLogo(LOGO_NORMAL);
  }
  Engine::cComposite::update();
}

void cYesNoExitPanel::drift() {
  const Engine::cLogic* logic = Engine::cLogic::getInstance();
  if (logic == nullptr) return;
  const Engine::cVector2 position = yes_->getPosition();
  Engine::cVector2 away = position - logic->getMousePosition();
  // The push shrinks evenly with distance: at 40 units it is (1 - 40/80) * 30 = 15, at 80 it is 0.
  // Farther out it would turn negative, so it is held at 0 and the target becomes home.
  float reach = (1.0f - away.length() / REACH) * DRIFT;
  if (reach < 0.0f) reach = 0.0f;
  away.setLength(reach);
  Engine::cVector2 delta = yesHome_ + away - position;
  // With 0.02 seconds of scaled time a step is at most 2.4 units, so a button 15 units from its
  // target takes several frames. Taking the shorter length keeps it from overshooting.
  const float maxStep = Engine::scaledFrameTime() * SPEED;
  const float distance = delta.length();
  delta.setLength(distance < maxStep ? distance : maxStep);
  yes_->setPosition(position + delta);
}

void cYesNoExitPanel::connectYes(const std::function<void()>& handler) { yes_->connectClick(handler); }

void cYesNoExitPanel::showLogo(int index) {
  // An index that matches no face hides them all.
  for (int i = 0; i < static_cast<int>(logos_.size()); ++i) logos_[i].setVisible(i == index);
}

void cYesNoExitPanel::showAndReset() {
  show();
  showLogo(LOGO_NORMAL);
  // The panel may have closed with Yes pushed aside; drift() alone would bring it back only step
  // by step.
  yes_->setPosition(yesHome_);
}

void cYesNoExitPanel::press(Engine::cTextAnimButton* button) {
  if (!isVisible() || !isEnabled()) return;
  // Fires the button's own click signal, so a key reaches the handlers connected to that button.
  button->clickSignal(button);
}
