// Stand-ins of what later work builds: the trip to the hospital and the
// flood-barrier goal.
// The goals note their calls; the trip to the hospital ends the hero's goal
// as the real one does before it sets a new one.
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

