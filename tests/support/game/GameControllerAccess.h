#pragma once
// The controller's lists for tests' set-ups that the game never makes this way
// (a goal in the list without its reservations, items under chosen ids); tests
// read the lists through the controller's own getters.

#include <cstdint>
#include <list>
#include <map>

#include "game/behaviour/GameController.h"

struct GameControllerAccess {
  static std::list<GameController::GoalPtr>& goals(GameController& controller) { return controller.goals; }
  static GameController::RunningItems& runningItems(GameController& controller) {
    return controller.runningItems;
  }
};
