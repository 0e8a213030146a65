#pragma once
// What the stand-in of the in-game menu was asked, for the play state's tests.

namespace fake_map_menu {

struct State {
  int menusMade = 0;            // cGameMenu constructed
};

State& state();
void reset();

} // namespace fake_map_menu
