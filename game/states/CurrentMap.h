#pragma once
// The level-map page the player last reached, kept in the profile.

// The profile integer "CurrentMap" (a missing one reads as 0 and is entered).
int getCurrentMap();
