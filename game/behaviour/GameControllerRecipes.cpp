// The controller's recipes: for each kind of target the steps that carry a goal
// out with its hero, with the path searched, the reservation code, the walking
// state and where the walk ends.
#include "game/behaviour/GameController.h"

#include <tuple>

#include <boost/make_shared.hpp>

#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/CollectActionItem.h"
#include "game/behaviour/FireActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/LoadActionItem.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/RemoveObstacleActionItem.h"
#include "game/behaviour/RepairActionItem.h"
#include "game/behaviour/SaveAnimalActionItem.h"
#include "game/behaviour/SupplyPlantActionItem.h"
#include "game/behaviour/UnParkActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

namespace {

using ItemPtr = GameController::ItemPtr;
using GoalPtr = GameController::GoalPtr;
using Composite = boost::shared_ptr<BaseActionsItem>;

// The attach state stays 3 unless a recipe passes its own; the tool, barrier and road walks pass
// USTATE_MOVE_TO. The item is only built here and starts with the composite it is added to.
ItemPtr move(const UnitPtr& worker, const PathPtr& path, eUnitState state, const Engine::cVector2& end,
             int32_t attachState = 3) {
  auto item = boost::make_shared<MoveActionItem>(worker, path, state, end);
  item->setAttachState(attachState);
  return item;
}

// The order of the list is the order the steps are added in, and callers may append more
// afterwards. An empty list is fine: the barrier recipe starts from one because its first step
// depends on the hero.
Composite composite(std::initializer_list<ItemPtr> items) {
  auto result = boost::make_shared<BaseActionsItem>();
  for (const ItemPtr& item : items) result->addItem(item);
  return result;
}

// Registers and starts the composite, then ties it to the goal.
void runForGoal(GameController& controller, const GoalPtr& goal, const ItemPtr& item) {
  // Registration hangs on the started signal, so the handler has to be connected before start().
  // The controller is captured by reference and must therefore still exist whenever that signal
  // fires.
  item->connectStarted([&controller](ItemPtr started) { controller.registerGoal(started); });
  item->start();
  // The goal learns of its item only once start() has returned, so anything that runs during the
  // start does not find this link yet. Withdrawing a goal relies on the link to reach the running
  // steps.
  goal->setItem(item);
}

// Gives a copy of the inputs, or an empty set when no upgrade record is in force, so callers need
// no null check of their own.
cGameResources resIn(const UnitPtr& unit) {
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  return upgrade ? upgrade->ResIn : cGameResources();
}

// Decides between two recipes for mills and plants: without outputs the hero comes to upgrade,
// with outputs he collects or supplies. A unit without a current upgrade record counts as having
// none and takes the upgrade branch.
bool hasOutputs(const UnitPtr& unit) {
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  return upgrade && !upgrade->ResOut.isEmpty();
}

// Looks at the amounts, not at the number of entries: a set holding 0 and 0 gives false, one
// holding 0 and 3 gives true, and an empty set gives false.
bool holdsAny(const cGameResources& set) {
  for (const auto& entry : set.getAmounts()) {
    if (entry.second != 0) return true;
  }
  return false;
}

// Five steps: leave the base, reserve with code 1, walk while carrying, upgrade, release. The path
// is returned as well, since the caller has to store it in the goal and tell a missing one from an
// empty one.
PathPtr tryGoAndUpgrade(GameController& controller, const GoalPtr& goal, const UnitPtr& worker,
                        const UnitPtr& target) {
  Game& game = *getGame();
  const PathPtr path = std::get<0>(game.findPath(worker, target));
  const Composite items = composite({boost::make_shared<UnParkActionItem>(worker),
                                     GameController::makeReserveTargetItem(target, 1),
                                     move(worker, path, USTATE_CARRY, Engine::cVector2())});
  items->addItem(GameController::makeUpgradeItem(worker, target, game.createFakeUnit(worker, target)));
  items->addItem(GameController::makeReleaseTargetItem(target));
  runForGoal(controller, goal, items);
  return path;
}

// Only a missing path is a fault here: an empty one is the hero standing on the
// arrival cell already, which the unpark step takes as his own cell.
void goAndUpgrade(GameController& controller, const GoalPtr& goal, const UnitPtr& worker, const char* failure) {
  const PathPtr path = tryGoAndUpgrade(controller, goal, worker, goal->getTarget());
  // What is thrown is a bare const char*, so a handler for std::exception does not catch it. The
  // text names the recipe that called, as several share this helper.
  if (!path) throw failure;
  goal->setPath(path);
}

// Reserve with code 4, walk to the centre of the last cell (carrying when the
// target takes anything in), and the last step made by make.
template <typename Make>
std::pair<Composite, PathPtr> composeTargetGoal(const UnitPtr& worker, const UnitPtr& target, Make make) {
  Game& game = *getGame();
  const PathPtr path = std::get<0>(game.findPath(worker, target));
  const cGameResources in = resIn(target);
  // Only a hero at level 0 is raised, and only for a target whose type name is a resource; a
  // higher level is left alone. This happens while the recipe is being built, before the hero sets
  // off.
  if (Game::isResourceName(target->getTypeName()) && worker->getLevel() == 0) worker->setLevel(1, USTATE_IDLE, true);
  const eUnitState state = holdsAny(in) ? USTATE_CARRY : USTATE_MOVE;
  const Composite items = composite({boost::make_shared<UnParkActionItem>(worker),
                                     GameController::makeReserveTargetItem(target, 4),
                                     move(worker, path, state, Engine::cVector2())});
  items->addItem(make(worker, target, game.createFakeUnit(worker, target)));
  // Nothing is started yet, and no release step is added, unlike in the upgrade recipe.
  return {items, path};
}

// The target is passed separately because it need not be the goal's own: a mill's goal names the
// mill, while the hero walks to one of its piles.
template <typename Make>
void runTargetGoal(GameController& controller, const GoalPtr& goal, const UnitPtr& worker, const UnitPtr& target,
                   Make make) {
  const auto built = composeTargetGoal(worker, target, make);
  goal->setPath(built.second);
  if (built.first) runForGoal(controller, goal, built.first);
}

// The burning and damaged recipes: the hero's own tool, or a new one of the
// record's attachment type at the hero's place.
template <typename Work>
void workWithTool(GameController& controller, const UnitPtr& worker, const GoalPtr& goal,
                  const UnitTypeRecordPtr& record) {
  // Shared by extinguishing and repairing, which differ only in the Work item and the record. Both
  // reserve with code 6, walk to the end point found with the path, and release the target after
  // the work.
  Game& game = *getGame();
  const UnitPtr target = goal->getTarget();
  const auto route = game.findPath(worker, target);
  goal->setPath(std::get<0>(route));
  const Composite items = composite({boost::make_shared<UnParkActionItem>(worker),
                                     GameController::makeReserveTargetItem(target, 6),
                                     move(worker, std::get<0>(route), USTATE_MOVE, std::get<1>(route),
                                          USTATE_MOVE_TO)});
  // A tool the hero already has is used again, so a new unit is added only when he has none.
  // Without a record the type asked for is -1.
  UnitPtr tool = worker->getAttach();
  if (!tool) {
    tool = game.addUnit(record ? record->Attach : -1, 0, -1, USTATE_IDLE, 0.0f, game.getUnitPosition(worker),
                        cUnit::FreeCells(), std::wstring());
    // The tool is attached before the composite starts, because the walk built above already
    // carries a state for the attachment.
    worker->attachUnit(tool);
  }
  items->addItem(boost::make_shared<Work>(worker, target, tool));
  items->addItem(GameController::makeReleaseTargetItem(target));
  runForGoal(controller, goal, items);
}

// Gives the collect step the three-argument form in which composeTargetGoal calls its last step;
// the third argument is the fake unit made there.
ItemPtr makeCollect(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attach) {
  return GameController::makeCollectItem(worker, target, attach);
}

ItemPtr makeSaveAnimal(const UnitPtr& worker, const UnitPtr& target, const UnitPtr& attach) {
  return boost::make_shared<SaveAnimalActionItem>(worker, target, attach);
}

} // namespace

// These factories return the base item pointer, so code that builds steps through them need not
// include the concrete item classes.
GameController::ItemPtr GameController::makeUpgradeItem(const UnitPtr& worker, const UnitPtr& target,
                                                        const UnitPtr& attach) {
  return boost::make_shared<UpgradeActionItem>(worker, target, attach);
}

GameController::ItemPtr GameController::makeCollectItem(const UnitPtr& worker, const UnitPtr& target,
                                                        const UnitPtr& attach) {
  return boost::make_shared<CollectActionItem>(worker, target, attach);
}

GameController::ItemPtr GameController::makeLoadItem(const UnitPtr& worker, const cGameResources& resources) {
  return boost::make_shared<LoadActionItem>(worker, resources);
}

GameController::ItemPtr GameController::makeSupplyPlantItem(const UnitPtr& worker, const UnitPtr& target) {
  return boost::make_shared<SupplyPlantActionItem>(worker, target);
}

// The record matters only for a hero without a tool: its Attach is then the type of the unit he is
// given.
void GameController::assignExtinguishGoal(const UnitPtr& hero, const GoalPtr& goal) {
  workWithTool<FireActionItem>(*this, hero, goal, getGameConfig().getFakeFireBarrier());
}

void GameController::assignRepairGoal(const UnitPtr& hero, const GoalPtr& goal) {
  workWithTool<RepairActionItem>(*this, hero, goal, getGameConfig().getFakeDamagedUnit());
}

// Same steps as the quest recipe; the two differ only in the text thrown when there is no path.
void GameController::assignUpgradeGoal(const UnitPtr& hero, const GoalPtr& goal) {
  goAndUpgrade(*this, goal, hero, "GameController::assignUpgradeGoal(): some problem is in tryGoAndUpgrade() because path is 0");
}

void GameController::assignQuestGoal(const UnitPtr& hero, const GoalPtr& goal) {
  goAndUpgrade(*this, goal, hero, "GameController::assignQuestGoal(): some problem is in tryGoAndUpgrade() because path is 0");
}

void GameController::assignMillGoal(const UnitPtr& hero, const GoalPtr& goal) {
  const UnitPtr mill = goal->getTarget();
  // Without outputs the hero upgrades the mill itself; with outputs he fetches what it has
  // produced.
  if (!hasOutputs(mill)) {
    goAndUpgrade(*this, goal, hero, "GameController::assignMillGoal(): some problem is in tryGoAndUpgrade() because path is 0");
    return;
  }
  // Nothing to collect builds nothing; the dispatcher then keeps the goal waiting.
  if (mill->getAttaches().empty()) return;
  // One goal takes one pile, the first attached: with three piles waiting, the other two need
  // goals of their own. Path and reservation step concern the pile, while the goal's target
  // remains the mill.
  runTargetGoal(*this, goal, hero, mill->getAttaches().front(), makeCollect);
}

void GameController::assignPlantGoal(const UnitPtr& hero, const GoalPtr& goal) {
  const UnitPtr plant = goal->getTarget();
  if (!hasOutputs(plant)) {
    goAndUpgrade(*this, goal, hero, "GameController::assignPlantGoal(): some problem is in tryGoAndUpgrade() because path is 0");
    return;
  }
  // The load step must stand between leaving the base and the walk, or the hero would arrive with
  // nothing to supply. The inputs are read from the upgrade in force while the recipe is built,
  // not on arrival.
  const auto route = getGame()->findPath(hero, plant);
  goal->setPath(std::get<0>(route));
  // The hero takes the plant's inputs at the base and carries them there.
  const Composite items = composite({boost::make_shared<UnParkActionItem>(hero), makeReserveTargetItem(plant, 2),
                                     makeLoadItem(hero, resIn(plant)),
                                     move(hero, std::get<0>(route), USTATE_CARRY, std::get<1>(route)),
                                     makeSupplyPlantItem(hero, plant), makeReleaseTargetItem(plant)});
  runForGoal(*this, goal, items);
}

void GameController::assignBarrierGoal(const UnitPtr& hero, const GoalPtr& goal) {
  Game& game = *getGame();
  const UnitPtr target = goal->getTarget();
  const auto route = game.findPath(hero, target);
  goal->setPath(std::get<0>(route));
  const Composite items = composite({});
  // Unlike the other recipes, this one adds the unpark step only for a hero who is parked; one
  // already out starts with the reservation.
  if (game.isParked(hero)) items->addItem(boost::make_shared<UnParkActionItem>(hero));
  items->addItem(makeReserveTargetItem(target, 6));
  items->addItem(move(hero, std::get<0>(route), USTATE_MOVE, std::get<1>(route), USTATE_MOVE_TO));
  items->addItem(boost::make_shared<RemoveObstacleActionItem>(hero, target, game.createFakeUnit(hero, target)));
  runForGoal(*this, goal, items);
}

void GameController::assignRoadGoal(const UnitPtr& hero, const GoalPtr& goal) {
  Game& game = *getGame();
  // Close to the upgrade recipe, with the same reservation code 1, but the hero walks with
  // USTATE_MOVE instead of carrying, and a missing path is not thrown.
  const UnitPtr target = goal->getTarget();
  const PathPtr path = std::get<0>(game.findPath(hero, target));
  goal->setPath(path);
  // No release: a road stays reserved once it is built.
  const Composite items = composite({boost::make_shared<UnParkActionItem>(hero), makeReserveTargetItem(target, 1),
                                     move(hero, path, USTATE_MOVE, Engine::cVector2(), USTATE_MOVE_TO)});
  items->addItem(makeUpgradeItem(hero, target, game.createFakeUnit(hero, target)));
  runForGoal(*this, goal, items);
}

// Here the goal's target is itself what gets collected, so it is passed straight through, where a
// mill hands over its first pile.
void GameController::assignResourceGoal(const UnitPtr& hero, const GoalPtr& goal) {
  runTargetGoal(*this, goal, hero, goal->getTarget(), makeCollect);
}

// Shares reservation, walk and level rule with the resource recipe; only the last step differs.
void GameController::assignAnimalGoal(const UnitPtr& hero, const GoalPtr& goal) {
  runTargetGoal(*this, goal, hero, goal->getTarget(), makeSaveAnimal);
}

void GameController::assignBonusGoal(const UnitPtr& hero, const GoalPtr& goal) {
  const UnitPtr target = goal->getTarget();
  // The walk ends at the point found together with the path, not at the centre of the last cell.
  // The bonus step takes just hero and target, so no fake unit is made, and no release step
  // follows.
  const auto route = getGame()->findPath(hero, target);
  goal->setPath(std::get<0>(route));
  const Composite items = composite({boost::make_shared<UnParkActionItem>(hero), makeReserveTargetItem(target, 6),
                                     move(hero, std::get<0>(route), USTATE_MOVE, std::get<1>(route)),
                                     makeBonusSpeedItem(hero, target)});
  runForGoal(*this, goal, items);
}
