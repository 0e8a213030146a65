// Recording stand-in of the in-game menu: an empty composite.
#include "fakes/FakeMapAndMenu.h"
#include "game/states/GameMenu.h"

namespace fake_map_menu {

State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

} // namespace fake_map_menu

cGameMenu::cGameMenu(Engine::cView* parent) : Engine::cComposite(parent) { ++fake_map_menu::state().menusMade; }
cGameMenu::~cGameMenu() = default;
