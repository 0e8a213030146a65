// The goals the level raises itself: falling objects, timed and triggered
// cataclysms, the draining flood barrier and the animals' own growth. None is
// queued or given to a hero; each runs as a registered item only.
#include "game/behaviour/GameController.h"

#include <boost/make_shared.hpp>

#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/CataclysmActionItem.h"
#include "game/behaviour/FallActionItem.h"
#include "game/behaviour/ReleaseTargetActionItem.h"
#include "game/behaviour/RemoveObstacleActionItem.h"
#include "game/behaviour/ReserveTargetActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/behaviour/WaitActionItem.h"
#include "game/behaviour/WorkActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

namespace {

// The reservation a falling unit carries until it has landed.
constexpr int32_t kFallReservation = 7;

} // namespace

void GameController::assignFallGoal(UnitPtr unit, float delay, float /*unused*/) {
  unit->setState(USTATE_HIDDEN, -1);
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(boost::make_shared<ReserveTargetActionItem>(unit, kFallReservation));
  composite->addItem(boost::make_shared<WaitActionItem>(unit, USTATE_HIDDEN, delay));
  composite->addItem(boost::make_shared<FallActionItem>(unit));
  composite->addItem(boost::make_shared<ReleaseTargetActionItem>(unit));
  startRegistered(composite);
}

void GameController::scheduleCataclysms() {
  const std::vector<CataclysmRecord>& records = getGame()->getCataclysms();
  for (size_t index = 0; index < records.size(); ++index) {
    if (records[index].StartTime == -1) continue;
    buildCataclysmGoal(static_cast<float>(records[index].StartTime), static_cast<int>(index));
  }
}

void GameController::buildCataclysmGoal(float delay, int index) {
  auto composite = boost::make_shared<BaseActionsItem>();
  if (delay > 0.0f) composite->addItem(boost::make_shared<WaitActionItem>(UnitPtr(), USTATE_IDLE, delay));
  composite->addItem(boost::make_shared<CataclysmActionItem>(index));
  startRegistered(composite);
}

void GameController::settleQuakes() {
  for (const auto& entry : runningItems) {
    ItemPtr item = entry.second;
    if (item && item->getKindId() == 0) item = static_cast<BaseActionsItem&>(*item).getCurrent();
    if (item && item->getKindId() == CataclysmActionItem::kKind) static_cast<CataclysmActionItem&>(*item).settle();
  }
}

void GameController::assignBarrierFloodGoal() {
  const UnitPtr barrier = getGame()->getBarrierFlood();
  // Every pipe station upgrade ends here; once the barrier is gone, or while
  // one removal works it off, another would act on nothing or twice.
  if (!barrier || barrier->isDisappeared()) return;
  if (findRunningItem(barrier, RemoveObstacleActionItem::kKind, getWorkItemTarget)) return;
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(boost::make_shared<RemoveObstacleActionItem>(UnitPtr(), barrier, UnitPtr()));
  startRegistered(composite);
}

void GameController::startAnimalUpgrades() {
  const int animalKind = getGameConfig().getKindNames().getId(L"animal");
  std::vector<UnitPtr> animals;
  const auto range = getGame()->getUnitsByKind().equal_range(animalKind);
  for (auto it = range.first; it != range.second; ++it) animals.push_back(it->second);
  for (const UnitPtr& animal : animals) {
    startUnitUpgrade(animal);
    // An animal grows while it stands about, not in the upgrade's own look.
    animal->setState(USTATE_IDLE, -1);
  }
}

void GameController::startUnitUpgrade(const UnitPtr& unit) {
  startRegistered(boost::make_shared<UpgradeActionItem>(UnitPtr(), unit, UnitPtr()));
}

void GameController::disappearUnit(const ItemPtr& /*finished*/, const UnitPtr& unit) { unit->disappear(); }

void GameController::cancelItem(const ItemPtr& /*finished*/, const ItemPtr& item) { item->cancel(); }
