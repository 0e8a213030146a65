#pragma once
// What the stand-in of the main-menu state was asked, for the in-game menu's tests.

namespace fake_main_menu {

struct State {
  int inits = 0;  // CMainMenuState::Init
};

State& state();
void reset();

} // namespace fake_main_menu
