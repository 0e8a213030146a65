// The controller's life (built empty with its Game, gone with it) and why a
// unit cannot be served now.
#include "game/behaviour/GameController.h"

#include <string>
#include <tuple>

#include "game/model/Game.h"
#include "game/model/GameConfig.h"

namespace {

bool takesOrders(eUnitState state) {
  return state == USTATE_IDLE || state == USTATE_FIRE_IDLE || state == USTATE_AFTER_FIRE ||
         state == USTATE_DAMAGE_IDLE;
}

} // namespace

GameController::GameController() = default;

GameController::~GameController() = default;

UnitProblem GameController::getUnitProblem(const UnitPtr& unit, cGameResources& cost, cPoint* cell) {
  const UnitTypeRecordPtr type = unit->getType();
  const std::wstring kind = type ? getGameConfig().getKindNames().getName(type->KindId) : L"";
  if (kind == L"hero" || kind == L"attach" || kind == L"ambient") return UnitProblem::NothingToDo;
  if (!takesOrders(unit->getState())) return UnitProblem::Busy;
  if (unit->isReserved()) return UnitProblem::Reserved;
  const UpgradeRecordPtr upgrade = unit->getCurrentUpgrade();
  if (!upgrade) return UnitProblem::NothingToDo;
  if (unit->isBurning()) {
    cost = upgrade->ResIn;
    return getServeProblem(unit, cost, false, cell);
  }
  if (unit->isDamaged()) {
    cost = upgrade->RepairRes;
    return getServeProblem(unit, cost, false, cell);
  }
  if (kind == L"mill") {
    if (upgrade->ResOut.isEmpty()) {
      cost = upgrade->UpIn;
      return getUpgradeProblem(unit, cost, false, cell);
    }
    if (unit->getAttaches().empty()) return UnitProblem::None;
    return getUnitProblem(unit->getAttaches().front(), cost, cell);
  }
  if (kind == L"plant") {
    if (upgrade->ResOut.isEmpty()) {
      cost = upgrade->UpIn;
      return getUpgradeProblem(unit, cost, false, cell);
    }
    cost = upgrade->ResIn;
    return getServeProblem(unit, cost, false, cell);
  }
  if (kind == L"road" || kind == L"barrierroad" || kind == L"quest") {
    cost = upgrade->UpIn;
    return getUpgradeProblem(unit, cost, false, cell);
  }
  if (kind == L"barrier" || kind == L"resource" || kind == L"animal" || kind == L"bonus") {
    cost = upgrade->ResIn;
    return getServeProblem(unit, cost, false, cell);
  }
  return UnitProblem::NothingToDo;
}

UnitProblem GameController::getServeProblem(const UnitPtr& unit, const cGameResources& cost, bool checkState,
                                            cPoint* cell) {
  if (checkState) {
    if (unit->getState() != USTATE_IDLE) return UnitProblem::Busy;
    if (unit->isReserved()) return UnitProblem::Reserved;
  }
  Game* game = getGame();
  const Game::HeroRoute route = game->findHeroPath(unit, cell);
  if (!std::get<1>(route)) return UnitProblem::NoPath;
  if (!game->getStock().isEnough(cost)) return UnitProblem::NotEnoughResources;
  if (!std::get<0>(route)) return UnitProblem::NoFreeHero;
  return UnitProblem::None;
}

UnitProblem GameController::getUpgradeProblem(const UnitPtr& unit, const cGameResources& cost, bool checkState,
                                              cPoint* cell) {
  if (checkState) {
    if (unit->getState() != USTATE_IDLE) return UnitProblem::Busy;
    if (unit->isReserved()) return UnitProblem::Reserved;
  }
  if (!unit->isDamaged()) {
    const UnitTypeRecordPtr type = unit->getType();
    const int top = type ? static_cast<int>(type->Upgrades.size()) - 1 : -1;
    if (unit->getLevel() == top || (unit->getMaxLevel() != -1 && unit->getLevel() == unit->getMaxLevel())) {
      return UnitProblem::NothingToDo;
    }
  }
  return getServeProblem(unit, cost, checkState, cell);
}
