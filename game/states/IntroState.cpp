// The intro state; see IntroState.h.
#include "game/states/IntroState.h"

#include "game/states/GameEngine.h"
#include "game/states/Logo.h"
#include "game/states/MainMenuState.h"
#include "host/Sys.h"

// Shows the logo screen and waits for its hide signal, which changes to the main menu. Update does
// nothing, so that signal alone ends the intro.
CIntroState* CIntroState::instance() {
  static CIntroState state;
  return &state;
}

void CIntroState::Init() {
  // Hiding leads through changeState to Cleanup, which resets logo_ while its signal is still
  // running, so the deletion must be deferred.
  logo_.reset(new cLogo(), &Engine::cView::deferredDeleter);
  hidden_ = logo_->hideSignal.connect([this](Engine::cView*) { onLogoHidden(); });
  host::debugOut("CIntroState Init\n");
}

void CIntroState::Cleanup() {
  hidden_.disconnect();
  logo_.reset();
  host::debugOut("CIntroState Cleanup\n");
}

void CIntroState::Pause() { host::debugOut("CIntroState Pause\n"); }
void CIntroState::Resume() { host::debugOut("CIntroState Resume\n"); }
void CIntroState::Update(CGameEngine&) {}

void CIntroState::onLogoHidden() { CGameEngine::instance().changeState(CMainMenuState::instance()); }
