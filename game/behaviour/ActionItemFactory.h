#pragma once
// The action item factory and the reader of one item record (kind id first).

#include <cstdint>

#include "game/behaviour/ActionItem.h"

// A new item of the kind made by its default constructor; empty for a kind id
// outside 0 to 22.
ActionItemPtr createActionItem(int32_t kindId);

// One item record; nesting counts the composites around it. cSaveFormatError for
// a kind the factory cannot make or composites nested past their bound.
ActionItemPtr readActionItem(Engine::cStream& stream, const ActionItem::Units& units, int nesting = 0);
