// The in-game pause menu; see GameMenu.h.
#include "game/states/GameMenu.h"

#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextAnimButton.h"
#include "game/scene/Tutorial.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/MainMenuState.h"
#include "game/states/MapState.h"
#include "game/states/Options.h"
#include "game/states/PlayState.h"
#include "game/states/PlayedLevel.h"
#include "game/states/YesNoPanel.h"

// Builds the pause menu and turns its clicks and keys into changes of the engine's state stack.
// Resuming only hides the menu, and the options are pushed over it. The three choices that leave
// the level go through one yes/no question, and their confirmed handlers pop the menu's state
// before changing to another. The buttons are made before the layout is read, because loading
// fills existing objects.
cGameMenu::cGameMenu(Engine::cView* parent)
    : Engine::cComposite(parent),
      resume_(new Engine::cTextAnimButton(this)),
      mainMenu_(new Engine::cTextAnimButton(this)),
      restart_(new Engine::cTextAnimButton(this)),
      map_(new Engine::cTextAnimButton(this)),
      options_(new Engine::cTextAnimButton(this)) {
  loadXML(Engine::requireDocument(LAYOUT, "cGameMenu"));
  resume_->connectClicked([this](Engine::cView*) { onResume(); });
  mainMenu_->connectClicked([this](Engine::cView*) { onMainMenu(); });
  restart_->connectClicked([this](Engine::cView*) { onRestart(); });
  map_->connectClicked([this](Engine::cView*) { onMap(); });
  options_->connectClicked([this](Engine::cView*) { onOptions(); });
}

cGameMenu::~cGameMenu() {
  // Both key handlers capture this menu, so they are cut before any part of it is destroyed.
  enterKey_.disconnect();
  escapeKey_.disconnect();
}

void cGameMenu::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(Engine::getRequiredChild(node, L"Style", L"Style"));
  Engine::XmlNodePtr text;
  // Without the element question_ keeps the value it had, so a second load does not clear an
  // earlier text.
  if (node->getChild(L"ExitCurrentGameString", text)) question_ = text->asWString();
  Engine::loadChildControl(resume_, node, L"ResumeButton");
  Engine::loadChildControl(restart_, node, L"RestartButton");
  Engine::loadChildControl(mainMenu_, node, L"MainMenuButton");
  Engine::loadChildControl(map_, node, L"MapButton");
  Engine::loadChildControl(options_, node, L"OptionsButton");
}

void cGameMenu::onEnable() {
  Engine::cComposite::onEnable();
  cTutorial::instance().disableView(true);
  if (Engine::cInput* input = Engine::getInput()) {
    // Made during the Escape release that opened the menu, these do not hear
    // that release: the input signals call only the handlers connected before.
    escapeKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onResume(); });
    // Assigning to a scoped connection drops the one it held, so enabling twice in a row does not
    // leave two handlers resuming.
    enterKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ENTER), [this] { onResume(); });
  }
}

void cGameMenu::onDisable() {
  Engine::cComposite::onDisable();
  enterKey_.disconnect();
  escapeKey_.disconnect();
}

void cGameMenu::onResume() {
  hide();
  // Undoes the disableView(true) of onEnable. onDisable leaves the tip view alone, so being
  // disabled does not by itself wake the tips.
  cTutorial::instance().disableView(false);
}

void cGameMenu::onOptions() {
  // The three settings are made on each opening, before the push, so the dialog does not depend on
  // what an earlier opening left in it.
  auto* options = CDialogState<cOptions>::instance();
  options->setHideOnPause(false);
  options->setPopOnClose(true);
  options->setEscapeCloses(true);
  CGameEngine::instance().pushState(options);
}

void cGameMenu::onRestart() {
  ask([this] { onRestartConfirmed(); });
}

void cGameMenu::onMainMenu() {
  ask([this] { onMainMenuConfirmed(); });
}

void cGameMenu::onMap() {
  ask([this] { onMapConfirmed(); });
}

void cGameMenu::ask(const std::function<void()>& confirmed) {
  // Nothing about the level changes until Yes runs the passed function. Both handlers use this
  // menu, so it has to live as long as the question can be answered.
  cYesNoPanel::ask(question_, confirmed, [this] { onDeclined(); });
}

// The menu outlives its state's pop until the frame's deferred deletion, so
// the handlers may go on after popState.
void cGameMenu::onRestartConfirmed() {
  CGameEngine& engine = CGameEngine::instance();
  engine.popState();
  // The same level again, whichever way it was come to; the attempt left keeps no save.
  cPlayedLevel::instance().restart();
  engine.changeState(&CPlayState::instance());
}

void cGameMenu::onMainMenuConfirmed() {
  CGameEngine& engine = CGameEngine::instance();
  engine.popState();
  engine.changeState(CMainMenuState::instance());
}

void cGameMenu::onMapConfirmed() {
  CGameEngine& engine = CGameEngine::instance();
  // Set before changeState, so that the flag already stands when the map state starts.
  engine.setFromMainMenu(false);
  engine.popState();
  engine.changeState(CMapState::instance());
}
