// Putting out a fire.
#include "game/behaviour/FireActionItem.h"

#include "game/model/Game.h"

// Runs the work of WorkActionItem with a fade tied to it, and settles the target's state at the
// end unless the target has gone.
FireActionItem::FireActionItem() : WorkActionItem(kKind) {}

FireActionItem::FireActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment)
    : WorkActionItem(kKind, worker, target, attachment) {}

void FireActionItem::start() {
  if (!getAttachment()) throw "FireActionItem::start(): there is no attach for extinguish fire";
  WorkActionItem::start();
  if (getWorker()) getWorker()->setState(USTATE_DESTROY, getTarget()->getTypeId());
}

bool FireActionItem::update() {
  if (isPaused()) return true;
  if (!targetGone()) {
    const bool before = isWorkStarted();
    prepare(USTATE_DESTROY, -1);
    // The fade begins once, on the update where prepare() turns isWorkStarted() from false to
    // true.
    if (!before && isWorkStarted()) beginFade();
    updateFade();
  }
  return WorkActionItem::update();
}

void FireActionItem::finish() {
  const UnitPtr target = getTarget();
  if (!targetGone()) {
    getGame()->produceResources(target);
    // Burning is cleared because GameController tests it before damage: a unit still damaged can
    // then be ordered for repair.
    target->setBurning(false);
    target->setState(target->isDamaged() ? USTATE_DAMAGE_IDLE : USTATE_IDLE, -1);
  }
  finishWork();
  ActionItem::finish();
}

void FireActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(getWorker()); }
