// The current map page from the profile; see CurrentMap.h.
#include "game/states/CurrentMap.h"

#include "engine/core/Profiles.h"

int getCurrentMap() { return Engine::cProfiles::getProp<int>(L"CurrentMap"); }
