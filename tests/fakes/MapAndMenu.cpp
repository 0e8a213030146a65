// Recording stand-in of the level-map state: an empty state.
#include "fakes/FakeMapAndMenu.h"
#include "game/states/MapState.h"

namespace fake_map_menu {

State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

} // namespace fake_map_menu

CMapState* CMapState::instance() {
  static CMapState map;
  return &map;
}

void CMapState::Init() { ++fake_map_menu::state().mapInits; }
void CMapState::Cleanup() { ++fake_map_menu::state().mapCleanups; }
void CMapState::Pause() {}
void CMapState::Resume() {}
void CMapState::Update(CGameEngine&) {}

void CMapState::setGameFinished(bool finished) {
  fake_map_menu::state().gameFinished = finished;
  ++fake_map_menu::state().gameFinishedWrites;
}
