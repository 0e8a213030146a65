// The reservation a goal puts on its target before walking there.
#include "game/behaviour/ReserveTargetActionItem.h"

#include "game/model/SaveStream.h"

// Puts a reservation code on a unit as a one-shot step: update waits out a pause, then finish
// passes the code to the target and ends the item. The code is stored as given, with no range
// check on loading.
ReserveTargetActionItem::ReserveTargetActionItem() : ActionItem(kKind) {}

ReserveTargetActionItem::ReserveTargetActionItem(const UnitPtr& target, int32_t code)
    : ActionItem(kKind), target_(target), code_(code) {}

void ReserveTargetActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  cSaveStream::writeInt(stream, code_);
  writeUnit(stream, unitIds, target_);
}

void ReserveTargetActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  // The code precedes the unit number in the record, so both reads must keep this order.
  code_ = cSaveStream::readInt(stream);
  target_ = readUnit(stream, units, false);
}

bool ReserveTargetActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void ReserveTargetActionItem::finish() {
  if (target_) target_->reserve(code_);
  ActionItem::finish();
}
