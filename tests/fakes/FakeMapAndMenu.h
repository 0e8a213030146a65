#pragma once
// What the stand-in of the level-map state was asked, for the play state's tests.

namespace fake_map_menu {

struct State {
  int mapInits = 0;             // CMapState::Init
  int mapCleanups = 0;          // CMapState::Cleanup
  bool gameFinished = false;    // CMapState::setGameFinished
  int gameFinishedWrites = 0;
};

State& state();
void reset();

} // namespace fake_map_menu
