// Picking up an animal to bring it to the hospital.
#include "game/behaviour/SaveAnimalActionItem.h"

#include "engine/platform/Timer.h"
#include "engine/ui/Pyro.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitView.h"

// Turns a pick-up into a single step: start sets the work time to zero, the next unpaused update
// calls finish, and finish moves the animal from the level onto the worker. If the target has
// gone, finish only settles the worker's goal.
SaveAnimalActionItem::SaveAnimalActionItem() : WorkActionItem(kKind) {}

SaveAnimalActionItem::SaveAnimalActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment)
    : WorkActionItem(kKind, worker, target, attachment) {}

void SaveAnimalActionItem::start() {
  // Calls ActionItem::start directly, passing over WorkActionItem::start, so the goal state and
  // both times are set here.
  ActionItem::start();
  if (getWorker() && getWorker()->getGoal()) getWorker()->getGoal()->setState(Goal::Working);
  setElapsed(0.0f);
  setWorkTime(0.0f);
}

bool SaveAnimalActionItem::update() {
  if (isPaused()) return true;
  setElapsed(getElapsed() + Engine::scaledFrameTime());
  // With a work time of 0, even an elapsed time of 0 is enough to finish.
  if (getElapsed() >= getWorkTime()) finish();
  return false;
}

void SaveAnimalActionItem::finish() {
  // The step shows no bar of its own; one a resumed record put up goes with it.
  progressOff();
  Game* game = getGame();
  const UnitPtr worker = getWorker();
  const UnitPtr target = getTarget();
  if (targetGone()) {
    // Nothing left to carry: the order ends here and the hero goes home.
    if (worker && worker->getGoal()) {
      updateActiveGoal(worker, false);
      // The worker goes home only if updating the goal has left it without one.
      if (!worker->getGoal()) game->getController().assignGoHomeGoal(worker);
    }
    ActionItem::finish();
    return;
  }
  if (cGameSounds* sounds = getGameSounds()) sounds->play("save_animal");
  const UnitPtr& base = game->getBase();
  if (base && base->getView() && target->getView()) {
    auto* effect = new Engine::cPyro(base->getView(), "Effects/SaveAnimalEffect.xml");
    effect->setPosition(target->getView()->getPosition());
    effect->play(true, 0.0f, nullptr);
    effect->show();
  }
  target->showTutorialTip(1);
  if (worker) {
    // Credited before the running upgrade is finished below, because that can raise the animal's
    // level and with it the current upgrade.
    if (const UpgradeRecordPtr upgrade = target->getCurrentUpgrade()) worker->getResources() += upgrade->ResOut;
  }
  const ActionItemPtr upgrade = game->getController().findRunningItem(target, UpgradeActionItem::kKind, getWorkItemTarget);
  if (upgrade) upgrade->finish();
  // Must follow the upgrade's finish, which sets the target to USTATE_IDLE and would otherwise
  // undo the hiding.
  target->setState(USTATE_HIDDEN, -1);
  if (worker) {
    worker->setState(USTATE_CARRY, -1);
    worker->attachUnit(target);
    game->getController().assignReturnAnimalGoal(worker);
  }
  ActionItem::finish();
}
