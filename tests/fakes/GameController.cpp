// Stand-ins of the goal controller's operations that later work builds: the
// recipes, the level's own goals and the steps of the base's own upgrade. Each
// notes its call; the recipes start a probe walk, registered as the real
// composites are. Items of kinds not built yet come from the factory as probes.
#include <algorithm>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "fakes/FakeGameController.h"
#include "game/behaviour/ActionItemFactory.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/WaitActionItem.h"
#include "game/model/SaveStream.h"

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

void ProbeItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, unit_);
  if (getKindId() != WaitActionItem::kKind) return;
  // Kind 13 reads back as the real wait step: one that never ends and holds the
  // unit in the state it has.
  cSaveStream::writeFloat(stream, 0.0f);
  cSaveStream::writeFloat(stream, 1.0e30f);
  cSaveStream::writeInt(stream, unit_ ? unit_->getState() : USTATE_IDLE);
}

void ProbeItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  unit_ = readUnit(stream, units, true);
}

bool ProbeItem::update() {
  if (!isPaused()) ++updates;
  return isPaused();
}

boost::shared_ptr<ProbeItem> runProbe(GameController& controller, int32_t kindId, UnitPtr unit) {
  auto probe = boost::make_shared<ProbeItem>(kindId, std::move(unit));
  probe->connectStarted([&controller](ActionItemPtr item) { controller.registerGoal(item); });
  probe->start();
  return probe;
}

ActionItemPtr makeWalk(const UnitPtr& hero) {
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(boost::make_shared<ProbeItem>(13, hero));
  return composite;
}

} // namespace fake_controller

namespace {

void note(const std::string& operation, const UnitPtr& unit = UnitPtr()) {
  std::string call = operation;
  if (unit) call += " " + Engine::toNarrow(unit->getTypeName());
  fake_controller::state().calls.push_back(call);
}

ActionItemPtr startWalk(GameController& controller, const UnitPtr& hero) {
  const ActionItemPtr walk = fake_controller::makeWalk(hero);
  walk->connectStarted([&controller](ActionItemPtr item) { controller.registerGoal(item); });
  walk->start();
  return walk;
}

void recipe(const char* name, GameController& controller, const UnitPtr& hero,
            const boost::shared_ptr<Goal>& goal) {
  note(name, goal->getTarget());
  goal->setItem(startWalk(controller, hero));
  if (fake_controller::state().onRecipe) fake_controller::state().onRecipe(hero);
}

} // namespace

ActionItemPtr createLaterActionItem(int32_t kindId) {
  if (kindId < 1 || kindId >= ActionItem::kKindCount) return ActionItemPtr();
  return boost::make_shared<fake_controller::ProbeItem>(kindId);
}

void GameController::assignExtinguishGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignExtinguishGoal", *this, h, g); }
void GameController::assignRepairGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignRepairGoal", *this, h, g); }
void GameController::assignUpgradeGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignUpgradeGoal", *this, h, g); }
void GameController::assignMillGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignMillGoal", *this, h, g); }
void GameController::assignPlantGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignPlantGoal", *this, h, g); }
void GameController::assignBarrierGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignBarrierGoal", *this, h, g); }
void GameController::assignRoadGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignRoadGoal", *this, h, g); }
void GameController::assignResourceGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignResourceGoal", *this, h, g); }
void GameController::assignAnimalGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignAnimalGoal", *this, h, g); }
void GameController::assignQuestGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignQuestGoal", *this, h, g); }
void GameController::assignBonusGoal(const UnitPtr& h, const GoalPtr& g) { recipe("assignBonusGoal", *this, h, g); }

void GameController::startAnimalUpgrades() { note("startAnimalUpgrades"); }
void GameController::scheduleCataclysms() { note("scheduleCataclysms"); }
void GameController::buildCataclysmGoal(float, int index) { note("buildCataclysmGoal " + std::to_string(index)); }

void GameController::assignFallGoal(UnitPtr unit, float, float) {
  unit->setState(USTATE_HIDDEN);
  note("assignFallGoal", unit);
}

GameController::ItemPtr GameController::makeUpgradeItem(const UnitPtr& worker, const UnitPtr& target,
                                                        const UnitPtr& attach) {
  note(std::string("makeUpgradeItem") + (worker ? " worker" : "") + (attach ? " attach" : ""), target);
  return boost::make_shared<fake_controller::ProbeItem>(12, target);
}

