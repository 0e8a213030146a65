// Handing a worker's load in at the base.
#include "game/behaviour/UnloadActionItem.h"

#include "game/behaviour/GameController.h"
#include "game/model/Game.h"

// Closes a delivery in one step: finish idles the worker, drops what it carries and then moves its
// goal on, if there is one. The worker itself must be set, as finish uses it unchecked by design
// of the step.
UnloadActionItem::UnloadActionItem() : ActionItem(kKind) {}

UnloadActionItem::UnloadActionItem(const UnitPtr& worker) : ActionItem(kKind), worker_(worker) {}

void UnloadActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, worker_);
}

void UnloadActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  worker_ = readUnit(stream, units, false);
}

bool UnloadActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void UnloadActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(worker_); }

void UnloadActionItem::finish() {
  worker_->setState(USTATE_IDLE);
  // Only the carried amounts are dropped; nothing is added to the stock here.
  worker_->getResources().clear();
  // The trip home that unloads runs outside any goal.
  if (worker_->getGoal()) updateActiveGoal(worker_, false);
  ActionItem::finish();
}
