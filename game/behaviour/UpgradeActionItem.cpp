// Raising a unit's upgrade level.
#include "game/behaviour/UpgradeActionItem.h"

#include <string>

#include "game/behaviour/ProduceActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

namespace {

// Against a whole string, the lengths are compared first: the unit's own name
// text, elsewhere in memory, is then read only for a name of that length.
bool isBarrierFire(const UnitPtr& unit) {
  static const std::wstring kBarrierFire = L"BarrierFire";
  return unit->getTypeName() == kBarrierFire;
}

// The unit's next level when the list in use has a record for it and the
// level's maximum allows it; -1 otherwise.
int nextLevel(cUnit& unit) {
  const UnitTypeRecordPtr type = unit.getType();
  const size_t records = unit.hasOwnUpgrades() ? unit.getOwnUpgrades().size() : type ? type->Upgrades.size() : 0;
  const int next = unit.getLevel() + 1;
  if (next < 0 || static_cast<size_t>(next) >= records) return -1;
  if (unit.getMaxLevel() != -1 && next > unit.getMaxLevel()) return -1;
  return next;
}

} // namespace

UpgradeActionItem::UpgradeActionItem() : WorkActionItem(kKind) {}

UpgradeActionItem::UpgradeActionItem(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attachment)
    : WorkActionItem(kKind, worker, target, attachment) {}

void UpgradeActionItem::start() {
  WorkActionItem::start();
  if (getWorker()) getWorker()->setState(USTATE_UPGRADE, getTarget()->getTypeId());
  if (!getAttachment()) showBarWithoutAttachment(USTATE_UPGRADE);
}

bool UpgradeActionItem::update() {
  if (isPaused()) return true;
  const UnitPtr& target = getTarget();
  Game* game = getGame();
  // A unit leaves the level's indexes only by disappearing: no scan of them.
  // The kind's name lookup comes last: it runs for every item every frame.
  if (game && target && target->isDisappeared() && target->isKind(L"animal")) {
    progressOff();
    cancel();
    return false;
  }
  if (!targetGone()) {
    const bool fade = isBarrierFire(target);
    if (getAttachment()) {
      const bool before = isWorkStarted();
      prepare(USTATE_UPGRADE, fade ? -1 : USTATE_UPGRADE);
      if (fade && !before && isWorkStarted()) beginFade();
    }
    if (fade) updateFade();
  }
  return WorkActionItem::update();
}

void UpgradeActionItem::finish() {
  const UnitPtr target = getTarget();
  if (!targetGone()) {
    Game* game = getGame();
    if (target->isKind(L"barrierroad")) {
      game->updateUnitCells(target, true);
      game->produceResources(target);
    }
    if (target->getTypeName() == L"PipeStation") game->getController().assignBarrierFloodGoal();
    const int next = nextLevel(*target);
    if (next >= 0) {
      target->setLevel(next, USTATE_IDLE, false);
    } else {
      // A second order on the unit, or an animal already grown up: the level
      // stays inside its list, only the work look goes.
      target->setState(USTATE_IDLE, -1);
    }
  }
  finishWork();
  // A production run that started while this upgrade worked on the unit waits
  // paused for it.
  if (target) ProduceActionItem::resumePausedRun(target);
  ActionItem::finish();
}

void UpgradeActionItem::cancel() {
  const UnitPtr target = getTarget();
  WorkActionItem::cancel();
  if (target) ProduceActionItem::resumePausedRun(target);
}

void UpgradeActionItem::onIdle() { getGame()->getController().assignGoHomeGoal(getWorker()); }
