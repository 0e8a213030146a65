// The goal controller's return trips: heroes outside any goal walk back to the
// base (and hand in a load there), and a hero who saved an animal carries it to
// the hospital first.
#include "game/behaviour/GameController.h"

#include <tuple>

#include <boost/make_shared.hpp>

#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/DeliverAnimalActionItem.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/ParkActionItem.h"
#include "game/behaviour/UnloadActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

namespace {

// A walk to the target with the tool in tow in toolState; no path found makes
// the walk end where it starts.
boost::shared_ptr<MoveActionItem> walkTo(const UnitPtr& hero, const UnitPtr& target, eUnitState state,
                                         eUnitState toolState, PathPtr* pathOut = nullptr) {
  const Game::RouteResult route = getGame()->findPath(hero, target);
  const PathPtr& path = std::get<0>(route);
  if (pathOut != nullptr) *pathOut = path;
  auto move = boost::make_shared<MoveActionItem>(hero, path, state, std::get<1>(route));
  move->setAttachState(toolState);
  return move;
}


} // namespace

void GameController::assignGoHomeGoal(const UnitPtr& hero) {
  auto trip = boost::make_shared<BaseActionsItem>();
  trip->addItem(walkTo(hero, getGame()->getBase(), USTATE_MOVE, USTATE_MOVE_BACK));
  trip->addItem(boost::make_shared<ParkActionItem>(hero));
  startRegistered(trip);
  hero->setHomewardItem(trip);
}

void GameController::assignUnloadGoal(const UnitPtr& hero) {
  auto trip = boost::make_shared<BaseActionsItem>();
  trip->addItem(walkTo(hero, getGame()->getBase(), USTATE_CARRY, USTATE_MOVE_BACK));
  trip->addItem(boost::make_shared<UnloadActionItem>(hero));
  trip->addItem(boost::make_shared<ParkActionItem>(hero));
  startRegistered(trip);
  hero->setHomewardItem(trip);
}

void GameController::assignReturnAnimalGoal(const UnitPtr& hero) {
  const GoalPtr previous = hero->getGoal();
  if (!previous) throw "GameController::assignReturnAnimalGoal(): previous goal is 0";
  const int32_t attachType = previous->getAttachType();
  removeGoal(previous);
  hero->resetGoal();

  Game* game = getGame();
  const auto hospitals = game->getUnitsByType().equal_range(getGameConfig().getUnitTypeId(L"Hospital"));
  if (hospitals.first == hospitals.second) {
    assignGoHomeGoal(hero);
    return;
  }
  const UnitPtr hospital = hospitals.first->second;
  PathPtr path;
  const boost::shared_ptr<MoveActionItem> move = walkTo(hero, hospital, USTATE_CARRY, USTATE_MOVE, &path);
  const auto goal = boost::make_shared<Goal>(hospital, cGameResources());
  goal->setAttachType(attachType);
  goal->setPath(path);
  hero->setGoal(goal);

  auto trip = boost::make_shared<BaseActionsItem>();
  trip->addItem(move);
  trip->addItem(boost::make_shared<DeliverAnimalActionItem>(hero, hospital));
  startRegistered(trip);
}
