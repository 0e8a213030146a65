// The controller's life: built empty with its Game, gone with it.
#include "game/behaviour/GameController.h"

GameController::GameController() = default;

GameController::~GameController() = default;
