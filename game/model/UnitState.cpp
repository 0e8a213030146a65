// The state names of view descriptions.
#include "game/model/UnitState.h"

// Supplies the view texts by position, so entry 12 is fireIdle for USTATE_FIRE_IDLE; both lists
// must change together.
const wchar_t* const kUnitStateNames[kUnitStateCount] = {
    L"idle",    L"upgrade",  L"produce",    L"move",        L"carry",     L"harvest",
    L"destroy", L"falling",  L"hidden",     L"prepare",     L"moveTo",    L"moveBack",
    L"fireIdle", L"fireDestroy", L"afterFire", L"damageIdle", L"damageRepair"};
