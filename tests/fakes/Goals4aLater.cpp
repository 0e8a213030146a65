// Stand-in of the flood-barrier goal, which later work builds: it notes its call.
#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"

void GameController::assignBarrierFloodGoal() { fake_controller::state().calls.push_back("assignBarrierFloodGoal"); }
