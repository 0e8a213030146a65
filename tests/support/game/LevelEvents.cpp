// Reads the running items' composites for the level-event goals.
#include "support/game/LevelEvents.h"

#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/CataclysmActionItem.h"
#include "game/behaviour/FallActionItem.h"
#include "game/behaviour/WorkActionItem.h"

namespace test {
namespace {

// The item itself, or a composite's steps still to end.
std::vector<ActionItemPtr> stepsOf(const ActionItemPtr& item) {
  // Opens one level only: a composite inside a composite is returned as a single step.
  if (auto* composite = dynamic_cast<BaseActionsItem*>(item.get())) {
    return std::vector<ActionItemPtr>(composite->getQueue().begin(), composite->getQueue().end());
  }
  return {item};
}

} // namespace

std::vector<UnitPtr> fallingUnits(const GameController& controller) {
  std::vector<UnitPtr> units;
  for (const auto& entry : controller.getRunningItems()) {
    for (const ActionItemPtr& step : stepsOf(entry.second)) {
      // The cast gives null for steps of other kinds, which are passed over.
      if (auto* fall = dynamic_cast<FallActionItem*>(step.get())) units.push_back(fall->getUnit());
    }
  }
  return units;
}

size_t countFalling(const GameController& controller, const wchar_t* type) {
  size_t count = 0;
  // The null test must come first, since it keeps a null type from reaching the name comparison.
  // Each true result adds 1: with units of types A, B and A, asking for A gives 2 and asking for
  // null gives 3.
  for (const UnitPtr& unit : fallingUnits(controller)) count += type == nullptr || unit->getTypeName() == type;
  return count;
}

std::vector<int> cataclysmIndexes(const GameController& controller) {
  std::vector<int> indexes;
  for (const auto& entry : controller.getRunningItems()) {
    for (const ActionItemPtr& step : stepsOf(entry.second)) {
      if (auto* quake = dynamic_cast<CataclysmActionItem*>(step.get())) indexes.push_back(quake->getIndex());
    }
  }
  return indexes;
}

size_t countWorkOn(const GameController& controller, int kindId, const UnitPtr& unit) {
  size_t count = 0;
  for (const auto& entry : controller.getRunningItems()) {
    for (const ActionItemPtr& step : stepsOf(entry.second)) {
      // Counts steps rather than running items, so a composite with two matching steps adds 2.
      // Both the kind and the target have to match.
      count += step->getKindId() == kindId && getWorkItemTarget(step) == unit;
    }
  }
  return count;
}

} // namespace test
