#pragma once
// Data for the play state's and the load screen's tests: three levels (0: a base
// with the briefing "intro", which waits for a key; 1: a base without one; 2: no
// base), the unit type a burning house needs, the status panel with its menu
// button, the finish panel, the game's music per map page, "UI/Load.xml" as given and the resource logs
// "res_log.xml" (seven entries: four name the level's type Base, two the unused
// Mill, one no type), "empty_log.xml" and no "missing_log.xml"; the in-game
// menu with its question and the options it opens; the main menu's backdrop
// and an empty main screen.

#include <string>

#include "support/game/GameConfigRig.h"

namespace test {

// The load screen's layout with a "Progress" bar (maximum 100).
extern const char* const kLoadLayout;
// The in-game menu's layout: its question "Leave this level?" and the five buttons.
extern const char* const kGameMenuLayout;
// The seven entries of "res_log.xml", in order.
extern const char* const kLogEntries[7];

GameDataFiles playLevelFiles(const std::string& loadLayout = kLoadLayout);
// Writes the status panel's layout with its "MenuButton" into the running file system.
void writePlayPanel();

} // namespace test
