// Stand-in of what later work builds: the bonus step of the recipes.
#include <boost/make_shared.hpp>

#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"

// A probe of the bonus step's kind done with its target.
GameController::ItemPtr GameController::makeBonusSpeedItem(const UnitPtr&, const UnitPtr& target) {
  return boost::make_shared<fake_controller::ProbeItem>(19, target);
}
