// Supplying a plant with the goods its production needs.
#include "game/behaviour/SupplyPlantActionItem.h"

#include <boost/make_shared.hpp>

#include "game/behaviour/CollectActionItem.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

// Ends a delivery in one step: finish empties the worker's load, then a plant still in the level
// gets a new production goal. Whether a free product is waiting decides how the worker's goal
// ends: through the collection, or through updateActiveGoal. Both worker and target must be set by
// then.
SupplyPlantActionItem::SupplyPlantActionItem() : ActionItem(kKind) {}

SupplyPlantActionItem::SupplyPlantActionItem(const UnitPtr& worker, const UnitPtr& target)
    : ActionItem(kKind), worker_(worker), target_(target) {}

void SupplyPlantActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, worker_);
  writeUnit(stream, unitIds, target_);
}

void SupplyPlantActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  worker_ = readUnit(stream, units, false);
  target_ = readUnit(stream, units, false);
}

bool SupplyPlantActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void SupplyPlantActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(worker_); }

void SupplyPlantActionItem::finish() {
  worker_->setState(USTATE_IDLE);
  worker_->getResources().clear();
  const bool plant = target_->isKind(L"plant");
  if (plant && !target_->isDisappeared()) {
    GameController& controller = getGame()->getController();
    const std::vector<UnitPtr>& products = target_->getAttaches();
    // Only the first attached unit is considered, and a reserved one is left for whoever reserved
    // it.
    if (!products.empty() && !products.front()->isReserved()) {
      // The product goes with the worker; its collection ends the goal.
      boost::make_shared<CollectActionItem>(worker_, products.front())->finish();
      // Built after the waiting product has been collected, so production is ordered with that
      // product already dealt with.
      controller.buildProduceGoal(target_);
      ActionItem::finish();
      return;
    }
    controller.buildProduceGoal(target_);
  }
  // Reached when no product was taken along; the branch above returns early because its collection
  // has already ended the goal.
  updateActiveGoal(worker_, false);
  ActionItem::finish();
}
