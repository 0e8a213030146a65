// The end of a goal's reservation of its target.
#include "game/behaviour/ReleaseTargetActionItem.h"

// A one-shot step with no timer: update hands straight over to finish, which frees the target
// before the base class ends the item. Between saves the target is known only by its unit number.
ReleaseTargetActionItem::ReleaseTargetActionItem() : ActionItem(kKind) {}

ReleaseTargetActionItem::ReleaseTargetActionItem(const UnitPtr& target) : ActionItem(kKind), target_(target) {}

void ReleaseTargetActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, target_);
}

void ReleaseTargetActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  target_ = readUnit(stream, units, false);
}

bool ReleaseTargetActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void ReleaseTargetActionItem::finish() {
  // Without a target there is nothing to free, yet the item still has to end.
  if (target_) target_->clearReservation();
  ActionItem::finish();
}
