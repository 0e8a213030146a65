// The program's stand-in of the in-game menu until the real one is in: an
// empty composite, hidden and disabled, so the level resumes at once.
#include "game/states/GameMenu.h"

cGameMenu::cGameMenu(Engine::cView* parent) : Engine::cComposite(parent) {}
cGameMenu::~cGameMenu() = default;
