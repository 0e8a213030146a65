// Stand-ins of what later work builds: the trip to the hospital, the
// flood-barrier goal and the transfer and bonus steps of the recipes.
// The goals note their calls; the trip to the hospital ends the hero's goal
// as the real one does before it sets a new one.
#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"

void GameController::assignReturnAnimalGoal(const UnitPtr& hero) {
  fake_controller::state().calls.push_back("assignReturnAnimalGoal " + Engine::toNarrow(hero->getTypeName()));
  if (!hero->getGoal()) throw "GameController::assignReturnAnimalGoal(): previous goal is 0";
  removeGoal(hero->getGoal());
  hero->resetGoal();
}

void GameController::assignBarrierFloodGoal() { fake_controller::state().calls.push_back("assignBarrierFloodGoal"); }

// The transfer and bonus steps: probes of their kinds done with the unit they
// act on (the worker where they take no target).
GameController::ItemPtr GameController::makeCollectItem(const UnitPtr&, const UnitPtr& target, const UnitPtr&) {
  return boost::make_shared<fake_controller::ProbeItem>(7, target);
}

GameController::ItemPtr GameController::makeLoadItem(const UnitPtr& worker, const cGameResources&) {
  return boost::make_shared<fake_controller::ProbeItem>(8, worker);
}

GameController::ItemPtr GameController::makeSupplyPlantItem(const UnitPtr&, const UnitPtr& target) {
  return boost::make_shared<fake_controller::ProbeItem>(11, target);
}

GameController::ItemPtr GameController::makeBonusSpeedItem(const UnitPtr&, const UnitPtr& target) {
  return boost::make_shared<fake_controller::ProbeItem>(19, target);
}
