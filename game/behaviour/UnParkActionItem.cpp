// A hero leaving the base for its goal.
#include "game/behaviour/UnParkActionItem.h"

#include "game/behaviour/Goal.h"
#include "game/model/Game.h"

// Moves a hero from the base onto its route: finish detaches it, then takes the starting cell from
// the path of its active goal. That goal and its path must therefore exist before the first
// unpaused update.
UnParkActionItem::UnParkActionItem() : ActionItem(kKind) {}

UnParkActionItem::UnParkActionItem(const UnitPtr& hero) : ActionItem(kKind), hero_(hero) {}

void UnParkActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, hero_);
}

void UnParkActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  hero_ = readUnit(stream, units, false);
}

bool UnParkActionItem::update() {
  if (isPaused()) return true;
  finish();
  return false;
}

void UnParkActionItem::finish() {
  Game* game = getGame();
  hero_->setState(USTATE_IDLE, -1);
  if (game && game->getBase()) game->getBase()->detachUnit(hero_);
  const boost::shared_ptr<Goal> goal = hero_->getGoal();
  if (!goal) throw "UnParkActionItem::finish(): hero has not active goal";
  const PathPtr path = goal->getPath();
  // A null path is an error, while an empty one is valid and is handled below.
  if (!path) throw "UnParkActionItem::finish(): goal has not path to dst unit";
  // The path finder answers an empty path for a hero already on its goal's cell.
  const cPoint cell = path->empty() ? hero_->getCell() : path->front();
  // The cell is where the route begins; the second argument places the hero at the base's exit, or
  // at a default vector when there is no game.
  hero_->setCell(cell, game ? game->getBaseExitPoint() : Engine::cVector2());
  ActionItem::finish();
}
