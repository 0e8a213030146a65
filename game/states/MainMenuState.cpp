// The main menu state; see MainMenuState.h.
#include "game/states/MainMenuState.h"

#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "engine/ui/View.h"
#include "game/scene/GameSounds.h"
#include "game/states/Credits.h"
#include "game/states/DialogState.h"
#include "game/states/FirstUser.h"
#include "game/states/GameEngine.h"
#include "game/states/MainScreen.h"
#include "game/states/MapState.h"
#include "game/states/Options.h"
#include "game/states/SelectProfileWrapper.h"
#include "game/states/YesNoExitPanel.h"
#include "host/Sys.h"

// Runs the main menu as one shared game state that owns two views, the backdrop and the main
// screen, from Init() to Cleanup(). Init() loads both, then either pushes the first-name dialog or
// opens the profile store and shows the screen, and finally wires the buttons to the handlers
// below. Play replaces this state with the level map, while the other four buttons push a dialog
// state on top of it. Answers from the profile dialogs come back through callbacks that refresh
// the shown name. The profile store must exist before the name or the volumes are read from it.
CMainMenuState* CMainMenuState::instance() {
  static CMainMenuState state;
  return &state;
}

// A store that is already open counts as a known player, whatever the file says about the current
// user.
bool CMainMenuState::needsFirstUser() {
  if (!Engine::cProfiles::hasProfilesFile()) return true;
  // Every player was deleted in an earlier run: a store for the empty name
  // would play as nobody and keep nothing.
  return Engine::getProfiles() == nullptr && Engine::cProfiles::readCurrentUser().empty();
}

void CMainMenuState::Init() {
  host::debugOut("CMenuState Init\n");
  background_.reset(new Engine::cComposite(nullptr), &Engine::cView::deferredDeleter);
  const Engine::XmlNodePtr back = Engine::requireDocument(BACK_LAYOUT, "CMainMenuState");
  if (cGameSounds* sounds = getGameSounds()) sounds->playMusic(MUSIC, false);
  background_->loadXML(back);
  mainScreen_.reset(new cMainScreen(nullptr), &Engine::cView::deferredDeleter);

  if (needsFirstUser()) {
    // On this path the main screen stays hidden as its constructor left it; the name arrives later
    // through onNewUser().
    CGameEngine::instance().pushState(CDialogState<cFirstUser>::instance());
    CDialogState<cFirstUser>::instance()->getDialog()->setCallback(
        [this](const std::wstring& name) { onNewUser(name); });
  } else {
    // The new object is not kept here because it is reached through getProfiles() afterwards. It
    // has to come first, since both calls below read from it.
    if (Engine::getProfiles() == nullptr) new Engine::cProfiles(Engine::cProfiles::readCurrentUser());
    mainScreen_->setUserName();
    applySettings();
    Resume();
  }

  // Wired after both branches, so the buttons work whichever was taken. Each Init() makes a new
  // main screen, so entering the state again does not stack a second handler on the same button.
  mainScreen_->getPlayButton().connectClick([this] { onPlay(); });
  mainScreen_->getExitButton().connectClick([this] { onExit(); });
  mainScreen_->getChangeUserButton().connectClick([this] { onChangeUser(); });
  mainScreen_->getOptionsButton().connectClick([this] { onOptions(); });
  mainScreen_->getCreditsButton().connectClick([this] { onCredits(); });
}

void CMainMenuState::Cleanup() {
  host::debugOut("CMenuState Cleanup\n");
  mainScreen_.reset();
  background_.reset();
  if (cGameSounds* sounds = getGameSounds()) sounds->stopMusic();
}

void CMainMenuState::Pause() {
  host::debugOut("CMenuState Pause\n");
  if (mainScreen_) mainScreen_->hide();
}

void CMainMenuState::Resume() {
  host::debugOut("CMenuState Resume\n");
  if (Engine::cResourceManager* resources = Engine::getResourceManager()) resources->releaseUnused();
  // The main screen exists between Init() and Cleanup(); outside that span there is nothing to
  // show.
  if (!mainScreen_) return;
  mainScreen_->enable();
  mainScreen_->showScreen();
}

void CMainMenuState::Update(CGameEngine&) {}

void CMainMenuState::applySettings() {
  // The settings live in the profile store, so without one the volumes stay as they are.
  if (Engine::getProfiles() == nullptr) return;
  Engine::cSound* sound = Engine::cSound::getInstance();
  if (sound == nullptr) return;
  if (Engine::cProfiles::getProp<bool>(L"SaveSettings")) {
    sound->setMusicVolume(Engine::cProfiles::getProp<unsigned int>(L"MusicVolume"));
    sound->setSoundVolume(Engine::cProfiles::getProp<unsigned int>(L"SoundVolume"));
  } else {
    sound->setMusicVolume(DEFAULT_VOLUME);
    sound->setSoundVolume(DEFAULT_VOLUME);
  }
}

void CMainMenuState::onPlay() {
  CGameEngine& engine = CGameEngine::instance();
  // Set before the switch, so that the map state can already read it while it starts.
  engine.setFromMainMenu(true);
  engine.changeState(CMapState::instance());
}

void CMainMenuState::onExit() {
  using ExitState = CDialogState<cYesNoExitPanel>;
  // The dialog state is a shared instance, so its flags are set at each opening instead of being
  // taken over from an earlier use.
  ExitState::instance()->setPopOnClose(true);
  CGameEngine::instance().pushState(ExitState::instance());
  ExitState::instance()->getDialog()->connectYes([] { CGameEngine::instance().quit(); });
}

void CMainMenuState::onChangeUser() {
  using ProfileState = CDialogState<cSelectProfileWrapper>;
  ProfileState::instance()->setHideOnPause(false);
  ProfileState::instance()->setPopOnClose(true);
  CGameEngine::instance().pushState(ProfileState::instance());
  cSelectProfileWrapper& panel = *ProfileState::instance()->getDialog();
  panel.okCallback = &CMainMenuState::onProfileSelected;
  panel.cancelCallback = &CMainMenuState::onProfileCancelled;
}

void CMainMenuState::onOptions() {
  using OptionsState = CDialogState<cOptions>;
  OptionsState::instance()->setHideOnPause(false);
  OptionsState::instance()->setPopOnClose(true);
  OptionsState::instance()->setEscapeCloses(true);
  CGameEngine::instance().pushState(OptionsState::instance());
}

void CMainMenuState::onCredits() {
  using CreditsState = CDialogState<cCredits>;
  CreditsState::instance()->setHideOnPause(false);
  CreditsState::instance()->setPopOnClose(true);
  CGameEngine::instance().pushState(CreditsState::instance());
}

void CMainMenuState::onNewUser(const std::wstring& name) {
  // The old store goes before the new one is made, because getProfiles() gives access to a single
  // store. On a first run the pointer is null and delete does nothing.
  delete Engine::getProfiles();
  new Engine::cProfiles(name);
  if (mainScreen_) mainScreen_->setUserName();
}

// Being static, this handler has no object of its own and finds the menu through instance(). The
// chosen player's name and volumes both take effect here.
void CMainMenuState::onProfileSelected() {
  CMainMenuState* state = instance();
  if (state->mainScreen_) state->mainScreen_->setUserName();
  state->applySettings();
}

// The name is read again even on Cancel, while the volumes stay untouched.
void CMainMenuState::onProfileCancelled() {
  CMainMenuState* state = instance();
  if (state->mainScreen_) state->mainScreen_->setUserName();
}
