#pragma once
// How often the main-menu stand-in was entered.

namespace fake_main_menu {

int& inits();

} // namespace fake_main_menu
