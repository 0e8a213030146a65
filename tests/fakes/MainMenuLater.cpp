// Recording stand-in of the main-menu state for the map state's tests: counts
// its entries.
#include "fakes/MainMenuLater.h"
#include "game/states/MainMenuState.h"

namespace fake_main_menu {

int& inits() {
  static int count = 0;
  return count;
}

} // namespace fake_main_menu

CMainMenuState* CMainMenuState::instance() {
  static CMainMenuState state;
  return &state;
}

void CMainMenuState::Init() { ++fake_main_menu::inits(); }
void CMainMenuState::Cleanup() {}
void CMainMenuState::Pause() {}
void CMainMenuState::Resume() {}
void CMainMenuState::Update(CGameEngine&) {}
