#pragma once
// The level-map page the player last reached, kept in the profile.

// The profile integer "CurrentMap" (a missing one reads as 0 and is entered).
int getCurrentMap();
// "CurrentMap" = page.
void setCurrentMap(int page);
// The profile integer "CurrentSelectedLevel" (0 when missing).
int getCurrentSelectedLevel();
// The first of the six map pages whose level range holds level; 0 for none.
int getMapPageOfLevel(int level);
// After level won was won: the selection moves to the level after it (it stays
// after the last level) and the map to its page.
void updateCurrentMap(int won);
