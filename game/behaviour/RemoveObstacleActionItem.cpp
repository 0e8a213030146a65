// Clearing a barrier.
#include "game/behaviour/RemoveObstacleActionItem.h"

#include "game/model/Game.h"

// Builds a worker's clearing job on WorkActionItem: start and update set the states and the bar,
// the base class runs the work, and finish turns the barrier into free cells and output.
RemoveObstacleActionItem::RemoveObstacleActionItem() : WorkActionItem(kKind) {}

RemoveObstacleActionItem::RemoveObstacleActionItem(const UnitPtr& worker, const UnitPtr& target,
                                                   const UnitPtr& attachment)
    : WorkActionItem(kKind, worker, target, attachment) {}

void RemoveObstacleActionItem::start() {
  WorkActionItem::start();
  if (getWorker()) getWorker()->setState(USTATE_DESTROY, getTarget()->getTypeId());
  if (!getAttachment()) showBarWithoutAttachment(USTATE_DESTROY);
}

bool RemoveObstacleActionItem::update() {
  if (isPaused()) return true;
  if (getAttachment() && !targetGone()) prepare(USTATE_DESTROY, USTATE_DESTROY);
  return WorkActionItem::update();
}

void RemoveObstacleActionItem::finish() {
  // Target and presence are read up front, so the steps after finishWork do not depend on what
  // that call leaves in the item.
  const UnitPtr target = getTarget();
  const bool gone = targetGone();
  if (!gone) target->setCompleted(true);
  finishWork();
  if (!gone) {
    Game* game = getGame();
    game->updateUnitCells(target, true);
    game->produceResources(target);
    // Comes last, so that cells and outputs are handled while the barrier is still in the level.
    target->disappear();
  }
  ActionItem::finish();
}

void RemoveObstacleActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(getWorker()); }
