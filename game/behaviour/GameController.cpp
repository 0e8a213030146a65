// The order desk: clicks become waiting goals, waiting goals go to the nearest
// free hero through the recipe for their target, and the started top-level
// items run under ids until they end; the level save keeps both lists.
#include "game/behaviour/GameController.h"

#include <algorithm>
#include <set>
#include <utility>
#include <string>
#include <tuple>

#include <boost/make_shared.hpp>

#include "engine/ui/ButtonPrototype.h"
#include "game/behaviour/ActionItem.h"
#include "game/behaviour/ActionItemFactory.h"
#include "game/behaviour/AutoProgressActionItem.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/DeliverAnimalActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/ParkActionItem.h"
#include "game/behaviour/ProduceActionItem.h"
#include "game/behaviour/ReleaseTargetActionItem.h"
#include "game/behaviour/ReserveTargetActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "game/scene/GameSounds.h"
#include "game/scene/TutorTipView.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"

namespace {

// The smallest records of the block: an item's kind id and two flags; a goal's
// target, worker, attach type, empty cost, state and upgrade flag.
constexpr uint32_t kItemRecordBytes = 6;
constexpr uint32_t kGoalRecordBytes = 24;

bool takesOrders(eUnitState state) {
  return state == USTATE_IDLE || state == USTATE_FIRE_IDLE || state == USTATE_AFTER_FIRE ||
         state == USTATE_DAMAGE_IDLE;
}

int attachOf(const UnitTypeRecordPtr& type) { return type ? type->Attach : -1; }

UnitPtr unitOf(Engine::cView* view) {
  auto* unitView = dynamic_cast<cUnitView*>(view);
  return unitView ? unitView->getUnit() : UnitPtr();
}

// A unit that has left the level has no view worth touching any more.
void showTick(const UnitPtr& unit, bool show) {
  if (!unit || unit->isDisappeared() || unit->getView() == nullptr) return;
  unit->getView()->showGoalTick(show);
}

// Whether the composite still has its walk ahead: the walk's end takes the
// order's tick away.
bool walkAhead(const GameController::ItemPtr& item) {
  const auto* composite = dynamic_cast<const BaseActionsItem*>(item.get());
  if (composite == nullptr) return false;
  const auto isWalk = [](const GameController::ItemPtr& step) {
    return step && step->getKindId() == MoveActionItem::kKind;
  };
  const std::deque<GameController::ItemPtr>& queue = composite->getQueue();
  return isWalk(composite->getCurrent()) || std::any_of(queue.begin(), queue.end(), isWalk);
}

// A collect order at a mill that has produce puts its ticks on the piles, and
// they stand until the order lets the mill go.
bool ticksPiles(const UnitPtr& target, bool upgrade) {
  return target->getKindName() == L"mill" && !upgrade && !target->getAttaches().empty();
}

void showPileTicks(const UnitPtr& mill, bool show) {
  for (const UnitPtr& attached : mill->getAttaches()) {
    if (attached->getKindName() == L"resource") showTick(attached, show);
  }
}

bool isLetThrough(UnitProblem verdict) { return verdict == UnitProblem::None || verdict == UnitProblem::NoFreeHero; }

bool carriesGoods(const UnitPtr& hero) {
  for (const auto& entry : hero->getResources().getAmounts()) {
    if (entry.second != 0) return true;
  }
  return false;
}

// The tutorial's pointer tip holds clicks back: a blocking one (at an upgrade
// button) every unit click, another one every click but on its own unit, which
// hides it. A click held back shows the obstacle arrow where the tip points:
// the player sees the click refused, and what to click instead.
bool heldBackByTip() {
  cTutorial::instance().showWhereTipPoints();
  return false;
}

bool passesUnitGate(const UnitPtr& unit) {
  cTutorial& tutorial = cTutorial::instance();
  const UnitPtr tipUnit = tutorial.getTipUnit();
  if (!tipUnit) return true;
  if (tutorial.isBlocking() || tipUnit != unit) return heldBackByTip();
  tutorial.hideTip();
  return true;
}

bool passesUpgradeGate(const UnitPtr& unit) {
  cTutorial& tutorial = cTutorial::instance();
  const UnitPtr tipUnit = tutorial.getTipUnit();
  if (!tipUnit || !tutorial.isBlocking()) return true;
  if (tipUnit != unit) return heldBackByTip();
  tutorial.hideTip();
  return true;
}

} // namespace

GameController::GameController() = default;

GameController::~GameController() = default;

// --- the level start ----------------------------------------------------------

void GameController::startLevel() {
  // A briefing that an aim opens during play closes here as well: a second run
  // would add heroes, items and cataclysms again and drop the orders unpaid.
  if (started_) return;
  started_ = true;
  Game* game = getGame();
  game->spawnHeroes();
  game->buildAims();
  game->initLevelView();
  startAutoProgress();
  startAnimalUpgrades();
  scheduleCataclysms();
  goals.clear();
}

// --- clicks -------------------------------------------------------------------

bool GameController::acceptVerdict(const UnitPtr& unit, UnitProblem verdict) {
  if (isLetThrough(verdict)) return true;
  unitProblemSignal(unit, verdict);
  if (verdict == UnitProblem::NoPath) {
    Game* game = getGame();
    // The tip tells the player to open the way: once the unit in the way is
    // ordered (reserved), saying so again would mislead.
    const UnitPtr obstacle = game->findObstacleFromBase(unit);
    if (!obstacle || !obstacle->isReserved()) unit->showTutorialTip(3);
    game->showObstacleArrow(game->findPathFromBase(unit));
  } else if (verdict == UnitProblem::NotEnoughResources) {
    unit->showTutorialTip(2);
  }
  return false;
}

void GameController::onUnitClicked(Engine::cView* view) {
  Game* game = getGame();
  if (game == nullptr || game->isFinished()) return;
  const UnitPtr unit = unitOf(view);
  if (!unit) return;
  game->playUnitSound(unit);
  const std::wstring kind = unit->getKindName();
  if (kind == L"animal") return;
  if (!passesUnitGate(unit)) return;
  if (unit->getTypeName() == L"BarrierFlood") return;
  cGameResources cost;
  cPoint cell;
  if (!acceptVerdict(unit, getUnitProblem(unit, cost, &cell))) return;
  // A built mill with nothing to collect has nothing to order.
  if (kind == L"mill" && unit->getLevel() > 0 && unit->getAttaches().empty() && !unit->isBurningOrDamaged()) return;
  enqueueGoal(unit, cost, false);
}

void GameController::onAnimalClicked(Engine::cView* view) {
  Game* game = getGame();
  const UnitPtr unit = unitOf(view);
  if (game == nullptr || !unit) return;
  if (!passesUnitGate(unit)) return;
  cGameResources cost;
  cPoint cell;
  if (!acceptVerdict(unit, getUnitProblem(unit, cost, &cell))) return;
  const UnitTypeRecordPtr type = unit->getType();
  const int bringTo = type ? type->BringTo : -1;
  if (game->getUnitsByType().count(bringTo) == 0) {
    enqueueGoal(unit, cost, false);
    return;
  }
  // The bring-to unit must be reachable from where the hero meets the animal;
  // an empty path means the animal is met in the base's own cell.
  const UnitPtr& base = game->getBase();
  cPoint start = base ? base->getCell() : unit->getCell();
  if (base) {
    const PathPtr path = std::get<0>(game->findPath(base, unit));
    if (path && !path->empty()) start = path->back();
  }
  if (std::get<0>(game->findUnitWithPath(bringTo, start, true))) {
    enqueueGoal(unit, cost, false);
  } else {
    unitProblemSignal(unit, UnitProblem::NoBringToPath);
  }
}

void GameController::onUpgradeClicked(Engine::cView* view) {
  Game* game = getGame();
  auto* unitView = dynamic_cast<cUnitView*>(view);
  const UnitPtr unit = unitView ? unitView->getUnit() : UnitPtr();
  if (game == nullptr || !unit) return;
  if (!passesUpgradeGate(unit)) return;
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  const std::wstring kind = unit->getKindName();
  if (!upgrade) return;
  if (kind == L"base") {
    upgradeBase(unit);
    return;
  }
  if (kind != L"mill" && kind != L"plant") return;
  cGameResources cost = upgrade->UpIn;
  cPoint cell;
  const UnitProblem verdict = getUpgradeProblem(unit, cost, false, &cell);
  if (!isLetThrough(verdict)) {
    refuseUpgrade(unit, verdict);
    return;
  }
  if (unit->getState() != USTATE_IDLE && unit->getState() != USTATE_PRODUCE) {
    refuseUpgrade(unit, UnitProblem::Busy);
    return;
  }
  // A plant reserved for its supply may still be ordered to upgrade.
  if (unit->isReserved() && unit->getReservation() != 2) {
    refuseUpgrade(unit, UnitProblem::Reserved);
    return;
  }
  const size_t before = goals.size();
  enqueueGoal(unit, cost, true);
  // A dropped order must not leave the unit looking as if its upgrade waited.
  if (goals.size() == before) return;
  unitView->enable();
  unitView->setInactiveLook(true);
}

void GameController::refuseUpgrade(const UnitPtr& unit, UnitProblem problem) {
  // An upgrade click passes a pointer tip that does not block; refused then, it
  // answers as the clicks the tip holds back do, not with a reason that has
  // nothing to do with the tip.
  if (cTutorial::instance().getTipUnit()) {
    heldBackByTip();
    return;
  }
  upgradeProblemSignal(unit, problem);
}

void GameController::upgradeBase(const UnitPtr& base) {
  Game* game = getGame();
  const cGameResources cost = base->getCurrentUpgrade()->UpIn;
  cPoint cell;
  const UnitProblem verdict = getUpgradeProblem(base, cost, true, &cell);
  if (!isLetThrough(verdict)) {
    refuseUpgrade(base, verdict);
    return;
  }
  if (!game->getStock().isEnough(cost)) {
    refuseUpgrade(base, UnitProblem::NotEnoughResources);
    return;
  }
  game->spendResources(cost);
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(makeReserveTargetItem(base, 1));
  composite->addItem(makeUpgradeItem(UnitPtr(), base, UnitPtr()));
  composite->addItem(makeReleaseTargetItem(base));
  composite->connectStarted([this](ItemPtr item) { registerGoal(item); });
  composite->start();
  upgradeProblemSignal(base, UnitProblem::None);
}

GameController::ItemPtr GameController::makeReserveTargetItem(const UnitPtr& target, int32_t code) {
  return boost::make_shared<ReserveTargetActionItem>(target, code);
}

GameController::ItemPtr GameController::makeReleaseTargetItem(const UnitPtr& target) {
  return boost::make_shared<ReleaseTargetActionItem>(target);
}

// --- the goals list -----------------------------------------------------------

void GameController::enqueueGoal(const UnitPtr& target, cGameResources cost, bool upgrade) {
  Game* game = getGame();
  GameConfig& config = getGameConfig();
  const int baseLevel = game->getBase() ? game->getBase()->getLevel() : 0;
  if (countWaitingGoals() >= (baseLevel + 1) * config.GoalsListLimit) {
    // The queue is full because no hero is free for what waits: the click is
    // refused as one is when no hero could take it, so it never goes unanswered.
    (upgrade ? upgradeProblemSignal : unitProblemSignal)(target, UnitProblem::NoFreeHero);
    return;
  }
  if (cGameSounds* sounds = getGameSounds()) sounds->play("add_unit_goal");
  const auto goal = boost::make_shared<Goal>(target, cost);
  goals.push_back(goal);
  target->reserve(-1);
  const std::wstring kind = target->getKindName();
  int attach = attachOf(target->getType());
  if (target->isBurning()) {
    attach = attachOf(config.getFakeFireBarrier());
  } else if (target->isDamaged()) {
    attach = attachOf(config.getFakeDamagedUnit());
  }
  if (kind == L"mill" && upgrade && target->getLevel() > 0) attach = attachOf(config.getFakeDamagedUnit());
  goal->setAttachType(attach);
  game->spendResources(cost);
  if (ticksPiles(target, upgrade)) {
    // The order collects the mill's produce: the ticks go on the piles.
    for (const UnitPtr& attached : target->getAttaches()) {
      if (attached->getKindName() == L"resource") goal->setAttachType(-1);
    }
    showPileTicks(target, true);
  } else {
    showTick(target, true);
  }
  goal->setUpgrade(upgrade);
  assignNextGoal();
}

int32_t GameController::countWaitingGoals() const {
  int32_t count = 0;
  for (const GoalPtr& goal : goals) {
    if (goal->getState() == Goal::Waiting) ++count;
  }
  return count;
}

void GameController::removeGoal(const GoalPtr& goal) {
  const UnitPtr target = goal->getTarget();
  showTick(target, false);
  if (goal->getUpgrade() && target && !target->isDisappeared() && target->getView() != nullptr) {
    target->getView()->setInactiveLook(false);
  }
  goals.remove(goal);
}

void GameController::clearGoalsList() {
  // A copy: sending a hero home can make its tool disappear, which withdraws
  // goals of its own while this walk runs.
  const std::list<GoalPtr> walk = goals;
  for (const GoalPtr& goal : walk) {
    if (goal->getState() != Goal::Working) withdrawGoal(goal);
  }
}

void GameController::withdrawGoal(const GoalPtr& goal) {
  if (std::find(goals.begin(), goals.end(), goal) == goals.end()) return;
  Game* game = getGame();
  const UnitPtr target = goal->getTarget();
  if (target) releaseTarget(target);
  // Out of the list first (tick hidden, look given back), so that whatever the
  // cancel and the trip home set off finds the goal gone.
  removeGoal(goal);
  game->addResources(goal->getCost());
  if (goal->getState() != Goal::Assigned) return;
  goal->cancel();
  if (const UnitPtr worker = goal->getWorker()) {
    assignGoHomeGoal(worker);
    if (worker->getGoal() == goal) worker->resetGoal();
  }
}

void GameController::releaseTarget(const UnitPtr& target) {
  target->clearReservation();
  if (target->getKindName() != L"mill") return;
  for (const UnitPtr& attached : target->getAttaches()) {
    if (attached->getKindName() != L"resource") continue;
    showTick(attached, false);
    attached->clearReservation();
  }
}

// --- heroes -------------------------------------------------------------------

bool GameController::isFreeFor(const UnitPtr& hero, const GoalPtr& goal) const {
  if (hero->getGoal()) return false;
  const std::vector<UnitPtr>& carried = hero->getAttaches();
  if (carried.empty()) return getGame()->isParked(hero);
  for (const UnitPtr& unit : carried) {
    if (unit->getKindName() == L"attach") return unit->getTypeId() == goal->getAttachType();
  }
  return false;
}

void GameController::assignNextGoal() {
  Game* game = getGame();
  if (game == nullptr) return;
  const int heroKind = getGameConfig().getKindNames().getId(L"hero");
  const std::list<GoalPtr> walk = goals;
  for (const GoalPtr& goal : walk) {
    if (goal->getState() != Goal::Waiting) continue;
    UnitPtr best;
    float bestLength = 3.4e38f;
    const auto heroes = game->getUnitsByKind().equal_range(heroKind);
    for (auto it = heroes.first; it != heroes.second; ++it) {
      const UnitPtr& hero = it->second;
      if (!isFreeFor(hero, goal)) continue;
      // A hero with no way to the target is no candidate: the recipes rely on it.
      const PathPtr path = std::get<0>(game->findPath(hero, goal->getTarget()));
      if (!path) continue;
      const float length = getPathLength(path);
      if (length < bestLength) {
        bestLength = length;
        best = hero;
      }
    }
    if (!best) continue;
    // The recipes start from the cell where the hero is drawn, which only the
    // cancel of his trip home gives him.
    const bool wasGoingHome = static_cast<bool>(best->getHomewardItem());
    if (wasGoingHome) best->syncCellFromView();
    if (!assignGoal(best, goal)) {
      // No recipe took him: he goes on home from where he stands, and hands
      // in a load he carries there.
      if (wasGoingHome && carriesGoods(best)) {
        assignUnloadGoal(best);
      } else if (wasGoingHome) {
        assignGoHomeGoal(best);
      }
      continue;
    }
    best->setGoal(goal);
    goal->setState(Goal::Assigned);
    goal->setWorker(best);
  }
}

bool GameController::assignGoal(const UnitPtr& hero, const GoalPtr& goal) {
  const UnitPtr target = goal->getTarget();
  const std::wstring kind = target->getKindName();
  if (target->isBurning()) {
    assignExtinguishGoal(hero, goal);
  } else if (target->isDamaged()) {
    assignRepairGoal(hero, goal);
  } else if (goal->getUpgrade()) {
    assignUpgradeGoal(hero, goal);
  } else if (kind == L"mill") {
    assignMillGoal(hero, goal);
  } else if (kind == L"plant") {
    assignPlantGoal(hero, goal);
  } else if (kind == L"barrier") {
    assignBarrierGoal(hero, goal);
  } else if (kind == L"road" || kind == L"barrierroad") {
    assignRoadGoal(hero, goal);
  } else if (kind == L"resource") {
    assignResourceGoal(hero, goal);
  } else if (kind == L"animal") {
    assignAnimalGoal(hero, goal);
  } else if (kind == L"quest") {
    assignQuestGoal(hero, goal);
  } else if (kind == L"base" || kind == L"bonus") {
    assignBonusGoal(hero, goal);
  } else {
    return false;
  }
  // A recipe that found nothing to do built no items: the goal keeps waiting.
  return goal->getItem() != nullptr;
}

// --- running items ------------------------------------------------------------

void GameController::startRegistered(const ItemPtr& item) {
  item->connectStarted([this](ItemPtr started) { registerGoal(started); });
  item->start();
}

void GameController::registerGoal(const ItemPtr& item) {
  const int32_t id = ++itemCounter;
  runningItems[id] = item;
  item->connectFinished([this, id](ItemPtr ended) { onGoalFinished(id, ended); });
  item->connectCancelled([this, id](ItemPtr ended) { onGoalFinished(id, ended); });
}

void GameController::onGoalFinished(int32_t id, const ItemPtr&) { runningItems.erase(id); }

void GameController::update() {
  // A copy: items end and start others during the pass. One that ends before its
  // turn is skipped by its flag; one started now waits for the next frame.
  std::vector<ItemPtr> items;
  items.reserve(runningItems.size());
  for (const auto& entry : runningItems) items.push_back(entry.second);
  for (const ItemPtr& item : items) {
    if (item->isRunning()) item->update();
  }
}

void GameController::stopAllGoals() {
  std::vector<ItemPtr> items;
  for (const auto& entry : runningItems) items.push_back(entry.second);
  for (const ItemPtr& item : items) item->stop();
}

void GameController::releaseAll(const std::vector<UnitPtr>& units) {
  for (const UnitPtr& unit : units) {
    if (unit->getGoal()) unit->resetGoal();
    unit->dropHomewardItem();
  }
  // Workers that left the level are in no index any more.
  for (const GoalPtr& goal : goals) {
    const UnitPtr worker = goal->getWorker();
    if (worker && worker->getGoal()) worker->resetGoal();
    goal->setItem(ItemPtr());
  }
  goals.clear();
  runningItems.clear();
  autoProgressItem.reset();
}

// --- unit signals -------------------------------------------------------------

void GameController::onUnitLevelChanged(UnitPtr unit) {
  Game* game = getGame();
  if (game != nullptr && unit->getKindName() == L"base") {
    const UnitPtr hero = game->addUnit(getGameConfig().getUnitTypeId(L"hero"), 0, -1, USTATE_IDLE, 0.0f,
                                       game->cellToScreen(unit->getCell()), cUnit::FreeCells(), std::wstring());
    game->parkUnit(hero);
  }
  triggerUnitCataclysm(unit);
}

void GameController::onUnitDisappeared(UnitPtr unit) {
  // Orders on a unit that is gone would send a hero to nothing; those at work
  // run on (their items pass over a missing target).
  const std::list<GoalPtr> walk = goals;
  for (const GoalPtr& goal : walk) {
    if (goal->getTarget() == unit && goal->getState() != Goal::Working) withdrawGoal(goal);
  }
  // A hero that left the level (put down by a hero parking) walks home no more.
  // The trip is dropped first: its cancelled end must not find itself on him.
  if (const ItemPtr trip = unit->getHomewardItem()) {
    unit->dropHomewardItem();
    trip->cancel();
  }
  if (unit->getKindName() == L"barrier") triggerUnitCataclysm(unit);
}

void GameController::triggerUnitCataclysm(const UnitPtr& unit) {
  Game* game = getGame();
  const int index = unit->getTriggerCataclysm();
  if (game == nullptr || index < 0 || static_cast<size_t>(index) >= game->getCataclysms().size()) return;
  buildCataclysmGoal(0.0f, index);
}

bool GameController::hasAutoProducingMill() {
  Game* game = getGame();
  const int millKind = getGameConfig().getKindNames().getId(L"mill");
  const auto mills = game->getUnitsByKind().equal_range(millKind);
  for (auto it = mills.first; it != mills.second; ++it) {
    const UpgradeRecordPtr upgrade = it->second->getCurrentUpgrade();
    if (upgrade && !upgrade->AutoResOut.isEmpty()) return true;
  }
  return false;
}

void GameController::resumeAutoProgress() {
  if (autoProgressItem) autoProgressItem->resume();
}

// --- production -----------------------------------------------------------------

void GameController::buildProduceGoal(const UnitPtr& unit) {
  const auto item = boost::make_shared<ProduceActionItem>(unit);
  item->connectStarted([this](ItemPtr started) { registerGoal(started); });
  item->start();
}

void GameController::startAutoProgress() {
  const auto item = boost::make_shared<AutoProgressActionItem>();
  item->connectStarted([this](ItemPtr started) { registerGoal(started); });
  item->startCycle(getGame()->getAutoProduceTime());
  autoProgressItem = item;
}

void GameController::startUnitAutoProgress(const UnitPtr& unit) {
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  if (!upgrade || !(upgrade->AutoProduceTime > 0.0f)) return;
  const auto item = boost::make_shared<AutoProgressActionItem>(unit);
  item->connectStarted([this](ItemPtr started) { registerGoal(started); });
  item->startCycle(0.0f);
}

void GameController::autoProduce() {
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle("auto_give_resource", 0.2f, 0.0f);
  Game* game = getGame();
  NameIdMap& kinds = getGameConfig().getKindNames();
  for (const wchar_t* kind : {L"mill", L"quest"}) {
    // A copy: the piles made here enter the kind index.
    std::vector<UnitPtr> producers;
    const auto range = game->getUnitsByKind().equal_range(kinds.getId(kind));
    for (auto it = range.first; it != range.second; ++it) producers.push_back(it->second);
    for (const UnitPtr& unit : producers) {
      if (unit->isBurningOrDamaged()) continue;
      boost::make_shared<AutoProgressActionItem>(unit)->produce();
      boost::make_shared<ProduceActionItem>(unit)->finish();
    }
  }
  const UnitPtr base = game->getBase();
  if (base && !base->isBurningOrDamaged()) boost::make_shared<AutoProgressActionItem>(base)->produce();
}

// --- the level save -----------------------------------------------------------

void GameController::save(Engine::cStream& stream, const std::map<UnitPtr, int>& unitIds) {
  cSaveStream::writeInt(stream, static_cast<int32_t>(runningItems.size()));
  for (const auto& entry : runningItems) entry.second->save(stream, unitIds);
  cSaveStream::writeInt(stream, static_cast<int32_t>(goals.size()));
  for (const GoalPtr& goal : goals) goal->save(stream, unitIds);
}

void GameController::load(Engine::cStream& stream, const std::vector<UnitPtr>& savedUnits) {
  started_ = true;
  // Units that left the level are saved as -1. Goals and top-level items that
  // still needed one are read to their end and dropped: nothing may act on a
  // unit that is gone, nor on whichever unit 0 happens to be.
  const LoadedUnits units(savedUnits);
  droppedOnLoad_ = 0;
  const int32_t itemCount = cSaveStream::readCount(stream, kItemRecordBytes);
  for (int32_t i = 0; i < itemCount; ++i) {
    const uint64_t lostBefore = units.lostCount();
    const ItemPtr item = readActionItem(stream, units);
    if (units.lostCount() != lostBefore) {
      item->discard();
      ++droppedOnLoad_;
      continue;
    }
    registerGoal(item);
  }
  const int32_t goalCount = cSaveStream::readCount(stream, kGoalRecordBytes);
  std::vector<std::pair<GoalPtr, bool>> loaded;
  std::set<UnitPtr> workers;
  for (int32_t i = 0; i < goalCount; ++i) {
    const auto goal = boost::make_shared<Goal>();
    const uint64_t lostBefore = units.lostCount();
    goal->load(stream, units);
    if (const UnitPtr worker = goal->getWorker()) {
      if (worker->getKindName() != L"hero") cSaveStream::refuse(stream, "goal " + std::to_string(i) + " names a worker that is no hero");
      if (!workers.insert(worker).second || worker->getGoal()) {
        cSaveStream::refuse(stream, "goal " + std::to_string(i) + " names a worker that already has a goal");
      }
    }
    loaded.emplace_back(goal, units.lostCount() != lostBefore);
  }
  for (const auto& entry : loaded) {
    const GoalPtr& goal = entry.first;
    if (entry.second) {
      dropLoadedGoal(goal);
      ++droppedOnLoad_;
      continue;
    }
    if (const UnitPtr worker = goal->getWorker()) {
      // The goal's composite came back among the running items; linking it
      // again lets a withdrawal cancel it.
      goal->setItem(findLoadedComposite(worker));
      if (!goal->getItem()) {
        dropLoadedGoal(goal);
        continue;
      }
    }
    restoreGoal(goal);
  }
  restoreTrips();
  checkGoalWorkers(stream);
  sendIdleHeroesHome();
}

GameController::ItemPtr GameController::findLoadedComposite(const UnitPtr& worker) const {
  // The one whose end ends a goal of the worker is the goal's own; another that
  // acts on it (a walk home) is taken only without one.
  ItemPtr acting;
  for (const auto& running : runningItems) {
    if (running.second->getKindId() != 0 || !running.second->actsOn(worker)) continue;
    std::vector<UnitPtr> workers;
    running.second->addGoalWorkers(workers);
    if (std::find(workers.begin(), workers.end(), worker) != workers.end()) return running.second;
    if (!acting) acting = running.second;
  }
  return acting;
}

void GameController::checkGoalWorkers(Engine::cStream& stream) {
  // A step that ends its worker's goal needs that goal, held by the step's own
  // composite: otherwise its end finds no goal and ends the game.
  for (const auto& running : runningItems) {
    std::vector<UnitPtr> workers;
    running.second->addGoalWorkers(workers);
    for (const UnitPtr& worker : workers) {
      const GoalPtr goal = worker->getGoal();
      if (goal && goal->getItem() == running.second) continue;
      cSaveStream::refuse(stream, "running item " + std::to_string(running.first) + " ends a goal of its worker that " +
                                      (goal ? "another item holds" : "the save does not hold"));
    }
  }
}

void GameController::dropLoadedGoal(const GoalPtr& goal) {
  const UnitPtr target = goal->getTarget();
  if (target && !target->isDisappeared()) releaseTarget(target);
  // As a withdrawal would: no work was done for an order not yet at work.
  if (goal->getState() != Goal::Working) getGame()->addResources(goal->getCost());
}

void GameController::sendIdleHeroesHome() {
  Game* game = getGame();
  const int heroKind = getGameConfig().getKindNames().getId(L"hero");
  std::vector<UnitPtr> heroes;
  const auto range = game->getUnitsByKind().equal_range(heroKind);
  for (auto it = range.first; it != range.second; ++it) heroes.push_back(it->second);
  for (const UnitPtr& hero : heroes) {
    // A hero some unit holds (the base keeps its parked heroes) is not left idle,
    // and one put down by an earlier hero's parking has left the level.
    if (hero->isDisappeared() || hero->getGoal() || hero->getHomewardItem() || game->isParked(hero) ||
        hero->getOwner()) {
      continue;
    }
    bool busy = false;
    for (const auto& running : runningItems) busy = busy || running.second->actsOn(hero);
    if (!busy) assignGoHomeGoal(hero);
  }
}

void GameController::restoreTrips() {
  for (const auto& entry : runningItems) {
    auto* composite = dynamic_cast<BaseActionsItem*>(entry.second.get());
    if (composite == nullptr || composite->getQueue().empty()) continue;
    const std::deque<ItemPtr>& steps = composite->getQueue();
    if (steps.back()->getKindId() == ParkActionItem::kKind) steps.back()->restoreTrip(entry.second);
    for (const ItemPtr& step : steps) {
      if (step->getKindId() != DeliverAnimalActionItem::kKind) continue;
      step->restoreTrip(entry.second);
      break;
    }
  }
}

void GameController::restoreGoal(const GoalPtr& goal) {
  goals.push_back(goal);
  if (const UnitPtr worker = goal->getWorker()) worker->setGoal(goal);
  const UnitPtr target = goal->getTarget();
  if (!target || target->isDisappeared()) return;
  if (ticksPiles(target, goal->getUpgrade())) {
    showPileTicks(target, true);
    return;
  }
  // Any other tick stands from the order's click until its hero has walked to it.
  if (goal->getState() == Goal::Waiting || (goal->getState() == Goal::Assigned && walkAhead(goal->getItem()))) {
    showTick(target, true);
  }
}

// --- unit problems --------------------------------------------------------------

UnitProblem GameController::getUnitProblem(const UnitPtr& unit, cGameResources& cost, cPoint* cell) {
  const UnitTypeRecordPtr type = unit->getType();
  const std::wstring kind = type ? getGameConfig().getKindNames().getName(type->KindId) : L"";
  if (kind == L"hero" || kind == L"attach" || kind == L"ambient") return UnitProblem::NothingToDo;
  if (!takesOrders(unit->getState())) return UnitProblem::Busy;
  if (unit->isReserved()) return UnitProblem::Reserved;
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  if (!upgrade) return UnitProblem::NothingToDo;
  if (unit->isBurning()) {
    cost = upgrade->ResIn;
    return getServeProblem(unit, cost, false, cell);
  }
  if (unit->isDamaged()) {
    cost = upgrade->RepairRes;
    return getServeProblem(unit, cost, false, cell);
  }
  if (kind == L"mill") {
    if (upgrade->ResOut.isEmpty()) {
      cost = upgrade->UpIn;
      return getUpgradeProblem(unit, cost, false, cell);
    }
    if (unit->getAttaches().empty()) return UnitProblem::None;
    return getUnitProblem(unit->getAttaches().front(), cost, cell);
  }
  if (kind == L"plant") {
    if (upgrade->ResOut.isEmpty()) {
      cost = upgrade->UpIn;
      return getUpgradeProblem(unit, cost, false, cell);
    }
    cost = upgrade->ResIn;
    return getServeProblem(unit, cost, false, cell);
  }
  if (kind == L"road" || kind == L"barrierroad" || kind == L"quest") {
    cost = upgrade->UpIn;
    return getUpgradeProblem(unit, cost, false, cell);
  }
  if (kind == L"barrier" || kind == L"resource" || kind == L"animal" || kind == L"bonus") {
    cost = upgrade->ResIn;
    return getServeProblem(unit, cost, false, cell);
  }
  return UnitProblem::NothingToDo;
}

UnitProblem GameController::getServeProblem(const UnitPtr& unit, const cGameResources& cost, bool checkState,
                                            cPoint* cell) {
  if (checkState) {
    if (unit->getState() != USTATE_IDLE) return UnitProblem::Busy;
    if (unit->isReserved()) return UnitProblem::Reserved;
  }
  Game* game = getGame();
  const Game::HeroRoute route = game->findHeroPath(unit, cell);
  if (!std::get<1>(route)) return UnitProblem::NoPath;
  if (!game->getStock().isEnough(cost)) return UnitProblem::NotEnoughResources;
  if (!std::get<0>(route)) return UnitProblem::NoFreeHero;
  return UnitProblem::None;
}

UnitProblem GameController::getUpgradeProblem(const UnitPtr& unit, const cGameResources& cost, bool checkState,
                                              cPoint* cell) {
  if (checkState) {
    if (unit->getState() != USTATE_IDLE) return UnitProblem::Busy;
    if (unit->isReserved()) return UnitProblem::Reserved;
  }
  if (!unit->isDamaged()) {
    const UnitTypeRecordPtr type = unit->getType();
    const int top = type ? static_cast<int>(type->Upgrades.size()) - 1 : -1;
    if (unit->getLevel() == top || (unit->getMaxLevel() != -1 && unit->getLevel() == unit->getMaxLevel())) {
      return UnitProblem::NothingToDo;
    }
  }
  return getServeProblem(unit, cost, checkState, cell);
}

// --- the running items, as the items look them up ----------------------------

GameController::ItemPtr GameController::findRunningItem(const UnitPtr& unit, int32_t kindId,
                                                        const std::function<UnitPtr(const ItemPtr&)>& key) const {
  // A copy: a key function may end an item and change the map.
  const auto items = runningItems;
  for (const auto& entry : items) {
    ItemPtr item = entry.second;
    if (item && item->getKindId() == 0) item = static_cast<BaseActionsItem&>(*item).getCurrent();
    if (item && item->getKindId() == kindId && key(item) == unit) return item;
  }
  return ItemPtr();
}
