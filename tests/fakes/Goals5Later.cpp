// Stand-in of the work items' target getter until the work items exist: the
// upgrade item is a probe of kind 12 made by the upgrade item's stand-in, and
// its unit is the upgrade's target.
#include "fakes/FakeGameController.h"
#include "game/behaviour/ActionItem.h"

UnitPtr getWorkItemTarget(const ActionItemPtr& item) {
  const auto* probe = dynamic_cast<const fake_controller::ProbeItem*>(item.get());
  return probe != nullptr ? probe->getUnit() : UnitPtr();
}
