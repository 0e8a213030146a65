// Stand-in of the controller's level start: counted in fake_status_panel.
#include "fakes/FakeStatusPanelView.h"
#include "game/behaviour/GameController.h"

void GameController::startLevel() { ++fake_status_panel::state().levelStarts; }
