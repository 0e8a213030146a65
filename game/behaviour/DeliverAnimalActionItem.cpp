// Handing a saved animal over at the hospital.
#include "game/behaviour/DeliverAnimalActionItem.h"

#include <boost/make_shared.hpp>

#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/GoalArrow.h"

// Completes a delivery on the first unpaused update: finish detaches the animal, empties the
// worker's load, recounts the aims and then settles what the worker does next. The worker drives
// these steps, while the target serves only the record and the goal that restoreTrip rebuilds.
// With that goal back in place, finish ends it instead of sending the worker home itself.
DeliverAnimalActionItem::DeliverAnimalActionItem() : ActionItem(kKind) {}

DeliverAnimalActionItem::DeliverAnimalActionItem(const UnitPtr& worker, const UnitPtr& target)
    : ActionItem(kKind), worker_(worker), target_(target) {}

void DeliverAnimalActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, worker_);
  writeUnit(stream, unitIds, target_);
}

void DeliverAnimalActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  worker_ = readUnit(stream, units, false);
  target_ = readUnit(stream, units, false);
}

bool DeliverAnimalActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void DeliverAnimalActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(worker_); }

void DeliverAnimalActionItem::finish() {
  const int animalKind = getGameConfig().getKindNames().getId(L"animal");
  UnitPtr animal;
  for (const UnitPtr& attached : worker_->getAttaches()) {
    const UnitTypeRecordPtr type = attached->getType();
    if (type && type->KindId == animalKind) {
      // Kept in its own pointer and detached after the walk, so the list is not changed while it
      // is being walked. Only the first animal found is delivered.
      animal = attached;
      break;
    }
  }
  if (animal) {
    worker_->detachUnit(animal);
    animal->setCompleted(true);
  }
  worker_->getResources().clear();
  worker_->setState(USTATE_IDLE);
  // Counted after the animal is marked completed and before it disappears; the result also decides
  // whether a worker without a goal is sent home.
  const bool finished = getGame()->updateAims();
  if (animal) animal->disappear();
  if (worker_->getGoal()) {
    updateActiveGoal(worker_, finished);
  } else if (!finished) {
    onIdle();
  }
  cGoalArrow::removeFirstDone();
  ActionItem::finish();
}

void DeliverAnimalActionItem::restoreTrip(const ItemPtr&) {
  // The hospital goal lives outside the goals list, so the save lacks it; the
  // delivery ends it as it would have.
  if (!worker_ || worker_->getGoal()) return;
  const auto goal = boost::make_shared<Goal>(target_, cGameResources());
  const UnitPtr tool = worker_->getAttach();
  // A worker with nothing attached gets -1 as the attachment type.
  goal->setAttachType(tool ? tool->getTypeId() : -1);
  worker_->setGoal(goal);
}
