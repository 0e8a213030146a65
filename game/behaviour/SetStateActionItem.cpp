// Setting a unit's state as a step of a saved sequence.
#include "game/behaviour/SetStateActionItem.h"

#include <string>

#include "game/model/SaveStream.h"

// Applies a stored unit state in one step: load checks and restores the state and the unit, and
// the first unpaused update passes them to finish. Without a unit the item simply ends.
SetStateActionItem::SetStateActionItem() : ActionItem(kKind) {}

void SetStateActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  cSaveStream::writeInt(stream, state_);
  writeUnit(stream, unitIds, unit_);
}

void SetStateActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  const int32_t state = cSaveStream::readInt(stream);
  // Checked before the cast, so state_ only takes values from 0 to kUnitStateCount - 1.
  if (state < 0 || state >= kUnitStateCount) {
    cSaveStream::refuse(stream, "set-state item with unit state " + std::to_string(state));
  }
  state_ = static_cast<eUnitState>(state);
  unit_ = readUnit(stream, units, false);
}

bool SetStateActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void SetStateActionItem::finish() {
  if (unit_) unit_->setState(state_);
  ActionItem::finish();
}
