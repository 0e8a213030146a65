// Recording stand-in of the main-menu state: an empty state that notes its Init.
#include "fakes/FakeMainMenu.h"
#include "game/states/MainMenuState.h"
#include "host/Sys.h"

namespace fake_main_menu {

State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

} // namespace fake_main_menu

CMainMenuState* CMainMenuState::instance() {
  static CMainMenuState menu;
  return &menu;
}

void CMainMenuState::Init() {
  host::debugOut("CMainMenuState Init\n");
  ++fake_main_menu::state().inits;
}
void CMainMenuState::Cleanup() {}
void CMainMenuState::Pause() {}
void CMainMenuState::Resume() {}
void CMainMenuState::Update(CGameEngine&) {}
