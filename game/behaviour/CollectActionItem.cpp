// Taking goods into the worker's load and the stock.
#include "game/behaviour/CollectActionItem.h"

#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/UnitView.h"

// Completes a pickup on the first unpaused update: the goods are added to both the worker's load
// and the level's stock, then the worker's goal is ended. The start only moves that goal to its
// working state; the transfer waits for update, which runs finish and through it collect. The
// worker must be set by then, since both steps use it without a check.
CollectActionItem::CollectActionItem() : ActionItem(kKind) {}

CollectActionItem::CollectActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr&)
    : ActionItem(kKind), worker_(worker), target_(target) {}

void CollectActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, worker_);
  writeUnit(stream, unitIds, target_);
}

void CollectActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  worker_ = readUnit(stream, units, false);
  target_ = readUnit(stream, units, false);
}

void CollectActionItem::start() {
  if (const boost::shared_ptr<Goal>& goal = worker_->getGoal()) goal->setState(Goal::Working);
  ActionItem::start();
}

bool CollectActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void CollectActionItem::onIdle() { getGame()->getController().assignUnloadGoal(worker_); }

void CollectActionItem::finish() {
  if (!target_->isDisappeared()) collect();
  updateActiveGoal(worker_, false);
  ActionItem::finish();
}

void CollectActionItem::collect() {
  Game* game = getGame();
  // A reference into the target, not a copy, so both additions and the flying goods use it before
  // the target disappears below.
  cGameResources& goods = target_->getResources();
  worker_->getResources() += goods;
  worker_->setState(USTATE_CARRY);
  const Engine::cVector2 point =
      target_->getView() != nullptr ? target_->getView()->getPosition() : game->getUnitPosition(target_);
  game->showFlyingResources(point, goods);
  game->addResources(goods);
  const UnitPtr owner = target_->getOwner();
  // -1 is a waiting order's mark on the building; any other code is a goal at
  // work there, which keeps it.
  if (owner && owner->isReserved() && owner->getReservation() == -1) owner->clearReservation();
  const float delay = target_->getFallingDelay();
  // The copy is cloned while the target is still in the level. A delay of 20 is passed as 20 for
  // both arguments; zero or less leaves no copy.
  if (delay > 0.0f) {
    const UnitPtr copy = game->cloneUnit(target_);
    game->getController().assignFallGoal(copy, delay, delay);
  }
  target_->disappear();
  TooltipManager::instance()->refresh();
}
