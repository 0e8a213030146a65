// The main menu's view; see MainScreen.h.
#include "game/states/MainScreen.h"

#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"

// Builds the main menu's controls as children of one composite, fills them from the layout and
// leaves the whole view hidden and disabled until its owner calls showScreen(). The owner connects
// its own handlers to the buttons through the getters. Enabling the view also hooks up Escape, and
// disabling it lets the key go, so the shortcut follows the enabled state.
cMainScreen::cMainScreen(Engine::cView* parent)
    : Engine::cComposite(parent),
      playButton_(new Engine::cTextAnimButton(this)),
      exitButton_(new Engine::cTextAnimButton(this)),
      changeUserButton_(new Engine::cTextAnimButton(this)),
      options_(new Engine::cTextAnimButton(this)),
      creditsButton_(new Engine::cTextAnimButton(this)),
      userNameText_(new Engine::cText(this)) {
  loadXML(Engine::requireDocument(LAYOUT, "cMainScreen"));
  hide();
  disable();
}

cMainScreen::~cMainScreen() {
  // Disabled here, while this class's onDisable() can still be reached; from a base destructor the
  // override would no longer run.
  disable();
  hide();
}

void cMainScreen::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(node);
  Engine::loadChildControl(playButton_, node, L"PlayButton");
  Engine::loadChildControl(exitButton_, node, L"ExitButton");
  Engine::loadChildControl(changeUserButton_, node, L"ChangeUserButton");
  Engine::loadChildControl(options_, node, L"Options");
  Engine::loadChildControl(creditsButton_, node, L"CreditsButton");
  Engine::loadChildControl(userNameText_, node, L"UserNameText");
}

void cMainScreen::onEnable() {
  Engine::cComposite::onEnable();
  if (Engine::cInput* input = Engine::getInput()) {
    // Assigning to the scoped connection drops the one it held, so enabling twice does not make
    // one Escape click twice.
    escape_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE),
                                [this] { exitButton_->clickSignal(exitButton_); });
  }
}

void cMainScreen::onDisable() {
  Engine::cComposite::onDisable();
  escape_.disconnect();
}

void cMainScreen::setUserName() {
  // A name is the player's own, never a text of the game to translate: a
  // player called "Play" is not the Play button.
  userNameText_->setLocalized(false);
  // Without a store the text keeps what it last showed.
  if (const Engine::cProfiles* profiles = Engine::getProfiles()) userNameText_->setText(profiles->getCurrentUser());
}

void cMainScreen::showScreen() {
  show();
  enable();
}

void cMainScreen::hideScreen() {
  setDeep(getDeep() - 100.0f);
  disable();
  hide();
}
