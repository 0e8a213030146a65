#pragma once
// A small layout of the status panel for tests: a "Resources" form with the
// icon and counter of Money (Steel has neither), the clock with its bar at
// (200, 20) size (100, 10) and the gold and silver indicators, the categories
// x and y described, and three aim slots from (10, 100) in steps of (0, 40).
// Written over the data root with the two completion effects; every effect
// names a file no particle kit takes.

#include <string>

namespace test {

// The layout text; extraSlots is appended inside "Aim", root attributes
// replaced by rootAttributes when given.
std::string statusPanelLayout(const std::string& extraSlots = "", const char* rootAttributes = nullptr);
// Writes "UI/PanelStatus.xml" (layout) and the two effects to the per-user
// folder of the running file system.
void writeStatusPanelLayout(const std::string& layout = statusPanelLayout());

} // namespace test
