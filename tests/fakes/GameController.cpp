// Recording stand-ins of the goal controller's operations. save writes the empty
// block (no running goal, no waiting goal) and load reads it back.
#include <algorithm>

#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/GameController.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"

namespace fake_controller {

State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

size_t count(const std::string& prefix) {
  const auto& calls = state().calls;
  return std::count_if(calls.begin(), calls.end(),
                       [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; });
}

} // namespace fake_controller

namespace {

void note(const std::string& operation, const UnitPtr& unit = UnitPtr()) {
  std::string call = operation;
  if (unit) call += " " + Engine::toNarrow(unit->getTypeName());
  fake_controller::state().calls.push_back(call);
}

UnitPtr unitOf(Engine::cView* view) {
  auto* unitView = dynamic_cast<cUnitView*>(view);
  return unitView ? unitView->getUnit() : UnitPtr();
}

} // namespace

void GameController::onUnitClicked(Engine::cView* view) { note("onUnitClicked", unitOf(view)); }
void GameController::onAnimalClicked(Engine::cView* view) { note("onAnimalClicked", unitOf(view)); }
void GameController::onUpgradeClicked(Engine::cView* view) { note("onUpgradeClicked", unitOf(view)); }
void GameController::onUnitLevelChanged(UnitPtr unit) { note("onUnitLevelChanged", unit); }
void GameController::onUnitDisappeared(UnitPtr unit) { note("onUnitDisappeared", unit); }
void GameController::clearGoalsList() { note("clearGoalsList"); }
void GameController::assignNextGoal() {
  note("assignNextGoal");
  if (fake_controller::state().onAssignNextGoal) fake_controller::state().onAssignNextGoal();
}
void GameController::removeGoal(const boost::shared_ptr<Goal>& goal) {
  note("removeGoal");
  goals.remove(goal);
}
void GameController::assignFallGoal(UnitPtr unit, float, float) {
  unit->setState(USTATE_HIDDEN);
  note("assignFallGoal", unit);
}
void GameController::update() { note("update"); }
void GameController::stopAllGoals() { note("stopAllGoals"); }

void GameController::save(Engine::cStream& stream, const std::map<UnitPtr, int>&) {
  note("save");
  cSaveStream::writeInt(stream, 0);
  cSaveStream::writeInt(stream, 0);
}

void GameController::load(Engine::cStream& stream, const std::vector<UnitPtr>&) {
  note("load");
  cSaveStream::readInt(stream);
  cSaveStream::readInt(stream);
}
