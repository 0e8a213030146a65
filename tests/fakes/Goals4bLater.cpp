// Stand-in of the production start that later work builds: it notes
// "buildProduceGoal <unit type name>" among the controller stand-ins' calls.
#include "engine/core/String.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"

void GameController::buildProduceGoal(const UnitPtr& unit) {
  fake_controller::state().calls.push_back("buildProduceGoal " + Engine::toNarrow(unit->getTypeName()));
}
