#pragma once
// cMap: the level-map screen; the level model asks it to move the selection on
// and reads its table of map pages.

#include <array>

class cMap {
public:
  // Stores level as the profile's "CurrentSelectedLevel" when it is below
  // LevelsCount and returns it; otherwise returns LevelsCount - 1.
  static int setCurrentSelectedLevel(int level);
};

// One page of the level map: its first and last level index.
struct MapPageRecord {
  int StartIndex = 0;
  int EndIndex = 0;
};

// The six pages as the level-map screen read them; unread rows hold 0 and 0.
std::array<MapPageRecord, 6>& getMapPageTable();
