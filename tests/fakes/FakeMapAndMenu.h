#pragma once
// What the stand-ins of the level-map state and the in-game menu were asked,
// for the play state's tests.

namespace fake_map_menu {

struct State {
  int mapInits = 0;             // CMapState::Init
  int mapCleanups = 0;          // CMapState::Cleanup
  bool gameFinished = false;    // CMapState::setGameFinished
  int gameFinishedWrites = 0;
  int menusMade = 0;            // cGameMenu constructed
};

State& state();
void reset();

} // namespace fake_map_menu
