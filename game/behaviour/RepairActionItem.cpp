// Repairing a damaged unit.
#include "game/behaviour/RepairActionItem.h"

#include "game/model/Game.h"

// Runs a repair through the same stages as other work items, with the worker in USTATE_DESTROY
// while it works. Only finish touches the damage flag, so an unfinished repair leaves the unit
// damaged.
RepairActionItem::RepairActionItem() : WorkActionItem(kKind) {}

RepairActionItem::RepairActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment)
    : WorkActionItem(kKind, worker, target, attachment) {}

void RepairActionItem::start() {
  WorkActionItem::start();
  if (getWorker()) getWorker()->setState(USTATE_DESTROY, getTarget()->getTypeId());
  if (!getAttachment()) showBarWithoutAttachment(USTATE_DESTROY);
}

bool RepairActionItem::update() {
  if (isPaused()) return true;
  if (getAttachment() && !targetGone()) prepare(USTATE_DESTROY, USTATE_DAMAGE_REPAIR);
  return WorkActionItem::update();
}

void RepairActionItem::finish() {
  const UnitPtr target = getTarget();
  // A target that has gone skips its own changes, but the work and the item are still closed
  // below.
  if (!targetGone()) {
    getGame()->produceResources(target);
    target->setDamaged(false);
    target->setState(USTATE_IDLE, -1);
  }
  finishWork();
  ActionItem::finish();
}

void RepairActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(getWorker()); }
